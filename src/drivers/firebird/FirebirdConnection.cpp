#include "drivers/firebird/FirebirdConnection.h"

#include "drivers/firebird/FirebirdStatement.h"

namespace tarlic::driver::firebird {

FirebirdConnection::~FirebirdConnection() {
  try {
    session_->rollback();
  } catch (...) {
    // Nothing can be reported from here; the server drops the transaction with the
    // attachment anyway.
  }
}

std::unique_ptr<Statement> FirebirdConnection::createStatement() {
  return std::make_unique<FirebirdStatement>(session_);
}

}  // namespace tarlic::driver::firebird
