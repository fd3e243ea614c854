// A connection to a MySQL or MariaDB server through Connector/C. The server commits every
// statement by itself (autocommit) until startTransaction turns that off; commit and
// rollback turn it on again.
#pragma once

#include <memory>
#include <string>

#include "dataset/Driver.h"
#include "drivers/mysql/MysqlSession.h"

namespace tarlic::driver::mysql {

class MysqlConnection final : public Connection {
 public:
  explicit MysqlConnection(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  std::unique_ptr<Statement> createStatement() override;

  void startTransaction() override { session_->startTransaction(); }
  // A commit the server refuses raises as the failure of the whole transaction.
  void commit() override { session_->commit(); }
  void rollback() override { session_->rollback(); }
  bool inTransaction() const override { return session_->inTransaction(); }

  const std::string& protocol() const override { return session_->protocol(); }
  TServerKind serverKind() const override { return skMySQL; }
  // Its statements send a batch of rows themselves (array binding, see MysqlBatch.h).
  bool batchesNatively() const override { return true; }
  // A LOAD DATA costs its round trips once per batch, however many rows it streams; arrays
  // keep to their own size within such a batch (MysqlBatch.cpp).
  size_t appendBatchRows() const override { return session_->localInfile() ? 16384 : 0; }

  Session& session() { return *session_; }

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace tarlic::driver::mysql
