#include "drivers/firebird/FirebirdSession.h"

#include <algorithm>

#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdStatement.h"

namespace tarlic::driver::firebird {

Session::Session(Attachment attachment, std::string protocol, bool utf8)
    : attachment_(std::move(attachment)), protocol_(std::move(protocol)), utf8_(utf8) {}

Session::~Session() {
  explicit_.rollbackQuietly();
}

std::string_view Session::TransactionParameters() {
  static constexpr char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                  isc_tpb_rec_version, isc_tpb_nowait};
  return std::string_view(kTpb, sizeof kTpb);
}

void Session::startTransaction() {
  if (explicit_.active()) throw Error("A transaction is already active on this connection");
  explicit_.start(db(), TransactionParameters());
}

void Session::commit() {
  if (!explicit_.active()) return;
  closeExplicitCursors();
  explicit_.commit();
}

void Session::rollback() {
  if (!explicit_.active()) return;
  closeExplicitCursors();
  explicit_.rollback();
}

void Session::closeExplicitCursors() {
  for (FirebirdStatement* statement : statements_) statement->explicitTransactionEnding();
}

void Session::attach(FirebirdStatement* statement) {
  statements_.push_back(statement);
}

void Session::detach(FirebirdStatement* statement) {
  statements_.erase(std::remove(statements_.begin(), statements_.end(), statement),
                    statements_.end());
}

}  // namespace tarlic::driver::firebird
