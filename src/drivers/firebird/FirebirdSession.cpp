/*
 * Keeps one attachment usable by several statements: it owns the explicit transaction, a cache of
 * text converters, and the record of why the connection died. A call that waits on the server runs
 * under a Wait, whose watcher thread may cancel it; a failure then passes through check or
 * rethrow, which add the timeout when that was the cause. Once lost() has stored a reason,
 * starting, committing or rolling back raises it again.
 */
#include "drivers/firebird/FirebirdSession.h"

#include <algorithm>

#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdError.h"
#include "drivers/firebird/FirebirdStatement.h"

namespace tarlic::driver::firebird {
namespace {

// On the watcher thread; fb_cancel_operation is the one call of the client library meant
// to be made while another thread waits on the same attachment.
void CancelWith(void* context, ISC_USHORT how) {
  ISC_STATUS_ARRAY status;
  fb_cancel_operation(status, static_cast<Session*>(context)->db(), how);
}

constexpr BlockingCall::Actions kWaitActions{
    .cancel = [](void* context) { CancelWith(context, fb_cancel_raise); },
    .abandon = [](void* context) { CancelWith(context, fb_cancel_abort); },
    .timedOut =
        [](void* context) {
          // Set before the cancel goes out, so the waiting thread already sees the flag when its
          // call comes back failed.
          static_cast<Session*>(context)->markTimedOut();
          CancelWith(context, fb_cancel_raise);
        },
};

}  // namespace

Session::Wait::Wait(Session& session)
    : session_(session), call_(kWaitActions, &session, session.readTimeout_) {
  session.timedOut_ = false;
}

void Session::Wait::rethrow(const DatabaseError& e) const {
  // A bare throw keeps the exception's own type, but it needs an exception in flight: call this
  // only from inside a catch block, as waitFor does.
  if (!session_.timedOut_) throw;
  const std::string message =
      "Firebird: no answer within read_timeout=" + std::to_string(session_.readTimeout_) +
      " seconds\n" + e.what();
  // The type is chosen again from the scope, so a lost connection is still raised as
  // ConnectionLost under the longer message.
  if (e.scope() == FailureScope::Connection) throw ConnectionLost(message, e.sqlState(), e.code());
  throw DatabaseError(message, e.sqlState(), e.code(), e.scope());
}

void Session::Wait::check(const ISC_STATUS* status) const {
  if (!Failed(status)) return;
  if (session_.timedOut_)
    ThrowStatus(status, "Firebird: no answer within read_timeout=" +
                            std::to_string(session_.readTimeout_) + " seconds");
  ThrowStatus(status);
}

Session::Session(Attachment attachment, std::string protocol, const CharsetInfo& charset)
    : attachment_(std::move(attachment)),
      protocol_(std::move(protocol)),
      charset_(charset),
      utf8_(charset.id == 3 || charset.id == 4) {}

Session::~Session() {
  explicit_.rollbackQuietly();
}

std::string_view Session::TransactionParameters() {
  static constexpr char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                  isc_tpb_rec_version, isc_tpb_nowait};
  return std::string_view(kTpb, sizeof kTpb);
}

TextCodec* Session::codec(int id, const std::string& what) {
  if (IsPassThroughCharset(id)) return nullptr;
  // The low byte keeps the index within the 256 entries. An id that raises below leaves its entry
  // empty, so asking again raises again.
  auto& codec = codecs_.at(static_cast<size_t>(id & 0xFF));
  if (!codec) {
    const CharsetInfo* charset = CharsetById(id);
    if (charset == nullptr || charset->iconv == nullptr)
      throw Error(what + ": character set id " + std::to_string(id) +
                  " cannot be converted to UTF-8");
    codec = std::make_unique<TextCodec>(*charset);
  }
  return codec.get();
}

TextCodec* Session::textCodec() {
  return codec(charset_.id, std::string("The connection character set ") + charset_.name);
}

void Session::lost(std::exception_ptr why) {
  // The first reason stays; later failures are usually just its consequences.
  if (!lost_) lost_ = std::move(why);
  closeExplicitCursors();
  // Forgotten, not rolled back: the server has already undone it with the attachment.
  *explicit_.handle() = 0;
}

bool Session::lostBy(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DatabaseError& e) {
    if (e.scope() != FailureScope::Connection) return false;
  } catch (...) {
    return false;
  }
  lost(failure);
  return true;
}

void Session::startTransaction() {
  if (lost_) std::rethrow_exception(lost_);
  if (explicit_.active()) throw Error("A transaction is already active on this connection");
  waitFor([&] { explicit_.start(db(), TransactionParameters()); });
}

void Session::commit() {
  // Tested before active(): lost() has cleared the handle, so the other order would return quietly
  // as if the work had been committed.
  if (lost_) std::rethrow_exception(lost_);
  if (!explicit_.active()) return;
  closeExplicitCursors();
  waitFor([&] { explicit_.commit(); });
}

void Session::rollback() {
  if (lost_) std::rethrow_exception(lost_);
  if (!explicit_.active()) return;
  closeExplicitCursors();
  waitFor([&] { explicit_.rollback(); });
}

void Session::closeExplicitCursors() {
  // Cursors running in a statement's own transaction are left alone. A closed one makes the next
  // fetch raise an error instead of looking like the end of the rows.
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
