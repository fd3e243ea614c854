// The attachment shared by a connection and its statements, with the explicit transaction.
// Statements hold the session too, so an attachment outlives every handle allocated on it.
#pragma once

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdCharset.h"
#include "drivers/firebird/FirebirdHandles.h"
#include "util/BlockingCall.h"

namespace tarlic::driver::firebird {

class FirebirdStatement;

class Session {
 public:
  // `charset` is the connection character set the attachment was opened with.
  Session(Attachment attachment, std::string protocol, const CharsetInfo& charset);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Read committed, read/write, no waiting on locks: a conflict is reported at once rather
  // than blocking a run that might be waiting on its own other connection.
  static std::string_view TransactionParameters();

  isc_db_handle* db() { return attachment_.handle(); }
  bool utf8() const { return utf8_; }
  const CharsetInfo& charset() const { return charset_; }
  // The converter for text in character set `id`, made on first use and kept for the
  // session; nullptr when that text needs no conversion. An id no converter exists for
  // raises an error naming `what`.
  TextCodec* codec(int id, const std::string& what);
  // The converter for statement texts and names: those travel in the connection
  // character set (nullptr for UTF8 and NONE, whose texts are sent as they are).
  TextCodec* textCodec();
  const std::string& protocol() const { return protocol_; }
  // Whether the database is reached through a server rather than by the embedded engine:
  // a round trip then costs far more than a statement's own work.
  bool remote() const { return remote_; }
  void setRemote(bool remote) { remote_ = remote; }

  bool inTransaction() const { return explicit_.active(); }
  // The server ended the attachment (shut down, or the line dropped): its transactions are
  // gone with it, and nothing more is sent on it, since a server that has cut an attachment
  // does not always answer the next request on it. `why` is raised by every later start,
  // commit or rollback.
  void lost(std::exception_ptr why);
  // Marks the attachment lost when `failure` is the failure of the connection; whether it is.
  bool lostBy(const std::exception_ptr& failure);
  Transaction& explicitTransaction() { return explicit_; }
  void startTransaction();
  // Both close the cursors open in the explicit transaction first (the server would end
  // them anyway); without an explicit transaction they do nothing.
  void commit();
  void rollback();

  // How long a statement may wait on the server before it is cancelled (the connect
  // string's read_timeout, in seconds); 0: as long as it takes.
  void setReadTimeout(int seconds) { readTimeout_ = seconds; }
  void markTimedOut() { timedOut_ = true; }

  // Put around every call that waits on the server: a stop signal or the read timeout
  // during it cancels the statement (fb_cancel_operation with fb_cancel_raise), and should
  // the server not answer within a second, the attachment is cut (fb_cancel_abort), so
  // that the call returns (BlockingCall.h).
  class Wait {
   public:
    explicit Wait(Session& session);
    // Check for the call's status: a failure that the read timeout caused says so.
    void check(const ISC_STATUS* status) const;

    // Raises `e` again, naming the read timeout when that caused it.
    [[noreturn]] void rethrow(const DatabaseError& e) const;

   private:
    Session& session_;
    BlockingCall call_;
  };

  // Runs `call` (which raises on failure) as a watched wait.
  template <class Call>
  void waitFor(Call&& call) {
    const Wait wait(*this);
    try {
      call();
    } catch (const DatabaseError& e) {
      wait.rethrow(e);
    }
  }

  void attach(FirebirdStatement* statement);
  void detach(FirebirdStatement* statement);

 private:
  void closeExplicitCursors();

  Attachment attachment_;  // declared first: released last
  Transaction explicit_;
  std::string protocol_;
  const CharsetInfo& charset_;
  bool utf8_;
  bool remote_ = false;
  std::exception_ptr lost_;  // why the attachment is gone, once it is
  std::array<std::unique_ptr<TextCodec>, 256> codecs_;
  std::vector<FirebirdStatement*> statements_;
  int readTimeout_ = 0;
  std::atomic<bool> timedOut_{false};  // set by the watcher thread
};

}  // namespace tarlic::driver::firebird
