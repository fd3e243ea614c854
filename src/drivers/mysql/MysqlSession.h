// The Connector/C connection shared by a connection object and its statements (so it
// outlives every statement prepared on it), with what they coordinate through it: the one
// result stream the connection can carry at a time and the explicit transaction.
//
// The server may roll a transaction back by itself (a deadlock, a serialization failure, a
// lock wait timeout where it rolls back on timeout). The session then ends the transaction
// on its side as well: it is no longer in one, and statements prepared while it was open are
// not run again until its owner has ended it (commit, rollback or a new transaction), so
// that the rows meant for it never land outside it.
#pragma once

#include <mysql.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "drivers/mysql/MysqlHandles.h"
#include "util/BlockingCall.h"

namespace tarlic::driver::mysql {

class MysqlStatement;

// How a second connection reaches the server to stop this one's statement (KILL QUERY).
struct KillRoute {
  std::string host;
  std::string user;
  std::string password;
  std::string socket;
  unsigned port = 0;
};

class Session {
 public:
  Session(ConnHandle conn, std::string protocol, bool rollbackOnTimeout)
      : conn_(std::move(conn)),
        protocol_(std::move(protocol)),
        rollbackOnTimeout_(rollbackOnTimeout) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  MYSQL* conn() const { return conn_.get(); }
  const std::string& protocol() const { return protocol_; }

  // Before `by` (null: the connection itself) sends a command: a statement whose rows are
  // still arriving gives the connection up, reading its rest into memory.
  void claim(const MysqlStatement* by);
  void setStreaming(MysqlStatement* statement) { streaming_ = statement; }
  MysqlStatement* streaming() const { return streaming_; }

  // Explicit transactions turn autocommit off until commit or rollback; a transaction that
  // a statement began itself (START TRANSACTION) counts too.
  bool inTransaction() const;
  void startTransaction();
  void commit();
  void rollback();

  // Runs a text that returns no rows; raises the server's failure.
  void exec(std::string_view sql, std::string_view context = {});

  // Raises the failure last reported on the connection (or on `stmt`). One with which the
  // server rolled the transaction back ends it here too (TransactionRolledBack).
  [[noreturn]] void raise(std::string_view context = {});
  [[noreturn]] void raise(MYSQL_STMT* stmt, std::string_view context = {});

  // Stamps a statement when it is prepared; a statement whose stamp is older than the last
  // transaction the server rolled back, while its owner has not ended it, is refused.
  uint64_t rollbacks() const { return rollbacks_; }
  void requireUsable(uint64_t preparedAt) const;

  // Where a stop signal's KILL QUERY goes, and the read timeout the connection was opened
  // with (named in the failure it causes).
  void setKillRoute(KillRoute route) {
    killRoute_ = std::move(route);
    threadId_ = mysql_thread_id(conn());
  }
  void setReadTimeout(unsigned seconds) { readTimeout_ = seconds; }

  // Put around every call that waits on the server: a stop signal during it stops the
  // statement on the server (KILL QUERY from a second connection) and, should the server
  // not answer within a second, cuts the connection (BlockingCall.h).
  class Wait {
   public:
    explicit Wait(Session& session);

   private:
    BlockingCall call_;
  };

  // Runs KILL QUERY for this connection's statement from a connection of its own.
  void killQuery() const;

  // " (no answer within read_timeout=N seconds)" for a connection lost by that timeout in
  // the last wait, else empty.
  std::string timeoutNote(unsigned code) const;

  // Around a transaction that a batch opens for itself: should the server roll it back, no
  // transaction of the caller's is lost.
  void setBatchTransaction(bool own) { batchTransaction_ = own; }

  // Whether the client may answer a LOAD DATA LOCAL INFILE (the connect string's
  // local_infile), and the rows it answers the one running now with (MysqlLoad.h): the
  // server gets those rows whatever file it names, and no file at all while none runs.
  void setLocalInfile(bool allowed) { localInfile_ = allowed; }
  bool localInfile() const { return localInfile_; }
  void setLoadSource(void* source) { loadSource_ = source; }
  void* loadSource() const { return loadSource_; }

 private:
  [[noreturn]] void fail(unsigned code, const std::string& sqlState, const std::string& message,
                         std::string_view context);
  bool serverInTransaction() const;

  ConnHandle conn_;
  std::string protocol_;
  bool rollbackOnTimeout_;
  MysqlStatement* streaming_ = nullptr;
  bool explicit_ = false;
  bool batchTransaction_ = false;
  bool localInfile_ = false;
  void* loadSource_ = nullptr;
  bool lost_ = false;        // the server rolled the transaction back; not ended since
  uint64_t rollbacks_ = 0;   // transactions of the caller's the server rolled back
  std::string lostBecause_;  // the failure that rolled the last one back
  std::string lostState_;
  KillRoute killRoute_;
  unsigned long threadId_ = 0;
  unsigned readTimeout_ = 0;
  std::chrono::steady_clock::time_point waitStarted_;
};

}  // namespace tarlic::driver::mysql
