// A connection through an ODBC driver. The driver commits every statement by itself
// (autocommit) until startTransaction turns that off; commit and rollback end the
// transaction and turn it on again. Isolation is read committed where the driver offers
// it.
#pragma once

#include <memory>
#include <string>

#include "dataset/Driver.h"
#include "drivers/odbc/OdbcSession.h"

namespace tarlic::driver::odbc {

class OdbcConnection final : public Connection {
 public:
  explicit OdbcConnection(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  ~OdbcConnection() override;

  std::unique_ptr<Statement> createStatement() override;

  void startTransaction() override;
  void commit() override { endTransaction(SQL_COMMIT); }
  void rollback() override { endTransaction(SQL_ROLLBACK); }
  bool inTransaction() const override { return session_->inTransaction; }

  const std::string& protocol() const override { return session_->protocol; }
  TServerKind serverKind() const override { return session_->kind; }
  // Its statements send a batch of rows themselves (array binding, see OdbcBatch.h).
  bool batchesNatively() const override { return true; }

  // What the driver calls its server (SQL_DBMS_NAME).
  const std::string& dbmsName() const { return session_->dbmsName; }

 private:
  void endTransaction(SQLSMALLINT completion);
  std::shared_ptr<Session> session_;
};

}  // namespace tarlic::driver::odbc
