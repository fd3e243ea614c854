// A connection to one SQLite database file. SQLite commits every statement by itself
// unless BEGIN has opened a transaction, which is exactly the model the layers above
// expect; whether a transaction is open is asked of SQLite, so a transaction that SQLite
// ended on its own (after some errors it rolls back) is never taken for open.
#pragma once

#include <memory>
#include <string>

#include "dataset/Driver.h"
#include "drivers/sqlite/SqliteHandles.h"

namespace tarlic::driver::sqlite {

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(DatabaseHandle db, std::string protocol)
      : db_(std::move(db)), protocol_(std::move(protocol)) {}

  std::unique_ptr<Statement> createStatement() override;

  void startTransaction() override;
  // Outside a transaction every statement is committed already: commit and rollback
  // then have nothing to do.
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;

  const std::string& protocol() const override { return protocol_; }
  TServerKind serverKind() const override { return skSQLite; }

 private:
  void run(StatementHandle& cached, const char* sql);

  // Declared first: it must outlive the statements below.
  DatabaseHandle db_;
  std::string protocol_;
  StatementHandle begin_;
  StatementHandle commit_;
  StatementHandle rollback_;
};

}  // namespace tarlic::driver::sqlite
