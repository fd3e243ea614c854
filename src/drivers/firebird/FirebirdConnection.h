// The Firebird connection the dataset layer sees: statements and the explicit transaction
// over one shared session.
#pragma once

#include <memory>

#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdSession.h"

namespace tarlic::driver::firebird {

class FirebirdConnection final : public Connection {
 public:
  explicit FirebirdConnection(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  // Work left in an explicit transaction is rolled back: only a commit makes it stay.
  ~FirebirdConnection() override;

  std::unique_ptr<Statement> createStatement() override;
  void startTransaction() override { session_->startTransaction(); }
  void commit() override { session_->commit(); }
  void rollback() override { session_->rollback(); }
  bool inTransaction() const override { return session_->inTransaction(); }
  const std::string& protocol() const override { return session_->protocol(); }
  // Every protocol of this driver reaches a Firebird or Interbase server.
  TServerKind serverKind() const override { return skInterbase; }
  // Through a server a batch goes in blocks of many rows; embedded, a batch of inserts does
  // too (see FirebirdStatement::executeBatch).
  bool batchesNatively() const override { return true; }

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace tarlic::driver::firebird
