// A connection to a PostgreSQL server through libpq. The server commits every statement
// by itself until BEGIN opens a transaction, the model the layers above expect; whether one
// is open is asked of libpq, which follows the server's own state.
#pragma once

#include <memory>
#include <string>

#include "dataset/Driver.h"
#include "drivers/postgres/PostgresBatch.h"
#include "drivers/postgres/PostgresSession.h"

namespace tarlic::driver::postgres {

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  std::unique_ptr<Statement> createStatement() override;

  // BEGIN ISOLATION LEVEL READ COMMITTED.
  void startTransaction() override { session_->startTransaction(); }
  // A commit of a transaction that a failure has aborted raises: the server would roll it
  // back and call that a commit.
  void commit() override { session_->commit(); }
  void rollback() override { session_->rollback(); }
  bool inTransaction() const override { return session_->inTransaction(); }

  const std::string& protocol() const override { return session_->protocol(); }
  TServerKind serverKind() const override { return skPostgreSQL; }
  // Its statements send a batch of rows themselves (COPY or a pipeline, see PostgresBatch.h).
  bool batchesNatively() const override { return true; }
  size_t appendBatchRows() const override { return kCopyRunRows; }

  Session& session() { return *session_; }

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace tarlic::driver::postgres
