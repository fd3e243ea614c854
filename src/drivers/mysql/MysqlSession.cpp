#include "drivers/mysql/MysqlSession.h"

#include <errmsg.h>
#include <sys/socket.h>

#include <string>

#include "dataset/Errors.h"
#include "drivers/mysql/MysqlError.h"
#include "drivers/mysql/MysqlStatement.h"

namespace tarlic::driver::mysql {
namespace {

// On the watcher thread: a connection of its own asks the server to stop the statement. It
// waits a second at most, for a server that does not answer a new connection either.
void KillQuery(void* context) {
  const Session& session = *static_cast<const Session*>(context);
  session.killQuery();
}

// On the watcher thread, a second after the cancel: the call still waits, so the socket
// is shut; the call returns with the connection lost and every later one fails at once.
void CutConnection(void* context) {
  const Session& session = *static_cast<const Session*>(context);
  ::shutdown(static_cast<int>(mysql_get_socket(session.conn())), SHUT_RDWR);
}

constexpr BlockingCall::Actions kWaitActions{&KillQuery, &CutConnection, nullptr};

}  // namespace

Session::Wait::Wait(Session& session) : call_(kWaitActions, &session) {
  session.waitStarted_ = std::chrono::steady_clock::now();
}

void Session::killQuery() const {
  ConnHandle killer(mysql_init(nullptr));
  if (!killer) return;
  const unsigned second = 1;
  mysql_optionsv(killer.get(), MYSQL_OPT_CONNECT_TIMEOUT, &second);
  mysql_optionsv(killer.get(), MYSQL_OPT_READ_TIMEOUT, &second);
  mysql_optionsv(killer.get(), MYSQL_OPT_WRITE_TIMEOUT, &second);
  const KillRoute& r = killRoute_;
  if (mysql_real_connect(killer.get(), r.host.c_str(), r.user.empty() ? nullptr : r.user.c_str(),
                         r.password.c_str(), nullptr, r.port,
                         r.socket.empty() ? nullptr : r.socket.c_str(), 0) == nullptr)
    return;
  const std::string kill = "KILL QUERY " + std::to_string(threadId_);
  mysql_real_query(killer.get(), kill.data(), kill.size());
}

std::string Session::timeoutNote(unsigned code) const {
  if (readTimeout_ == 0 || (code != CR_SERVER_LOST && code != CR_SERVER_GONE_ERROR)) return {};
  // Connector/C's read timeout ends the read with the connection lost; only the time the
  // wait took tells it from a connection that broke.
  if (std::chrono::steady_clock::now() - waitStarted_ <
      std::chrono::seconds(readTimeout_) - std::chrono::milliseconds(200))
    return {};
  return " (no answer within read_timeout=" + std::to_string(readTimeout_) + " seconds)";
}

void Session::claim(const MysqlStatement* by) {
  if (streaming_ != nullptr && streaming_ != by) streaming_->releaseConnection();
}

bool Session::serverInTransaction() const {
  unsigned status = 0;
  if (mariadb_get_infov(conn(), MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return false;
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

bool Session::inTransaction() const {
  return explicit_ || serverInTransaction();
}

void Session::startTransaction() {
  claim(nullptr);
  if (inTransaction())
    throw DatabaseError("MySQL: a transaction is open already", "25001", 0, FailureScope::Object);
  lost_ = false;
  Wait wait(*this);
  if (mysql_autocommit(conn(), 0) != 0) raise("START TRANSACTION");
  explicit_ = true;
}

void Session::commit() {
  claim(nullptr);
  lost_ = false;
  if (!inTransaction()) return;
  Wait wait(*this);
  const bool failed = mysql_commit(conn()) != 0;
  if (failed) {
    // A commit the server refuses ends the whole transaction: more than the row at hand.
    const unsigned code = mysql_errno(conn());
    const std::string state = mysql_sqlstate(conn());
    const std::string message = mysql_error(conn());
    explicit_ = false;
    if (ScopeOfError(code, state) == FailureScope::Connection)
      ThrowFailure(code, state, message + timeoutNote(code), "COMMIT");
    mysql_rollback(conn());
    mysql_autocommit(conn(), 1);
    throw DatabaseError("COMMIT: " + message, state, static_cast<long>(code), FailureScope::Object);
  }
  if (explicit_) {
    explicit_ = false;
    if (mysql_autocommit(conn(), 1) != 0) raise("COMMIT");
  }
}

void Session::rollback() {
  claim(nullptr);
  lost_ = false;
  if (!inTransaction()) return;
  Wait wait(*this);
  if (mysql_rollback(conn()) != 0) raise("ROLLBACK");
  if (explicit_) {
    explicit_ = false;
    if (mysql_autocommit(conn(), 1) != 0) raise("ROLLBACK");
  }
}

void Session::exec(std::string_view sql, std::string_view context) {
  claim(nullptr);
  Wait wait(*this);
  if (mysql_real_query(conn(), sql.data(), sql.size()) != 0) raise(context);
  // Whatever rows it returned are not wanted.
  do {
    if (MYSQL_RES* result = mysql_store_result(conn())) mysql_free_result(result);
  } while (mysql_next_result(conn()) == 0);
}

void Session::raise(std::string_view context) {
  fail(mysql_errno(conn()), mysql_sqlstate(conn()), mysql_error(conn()), context);
}

void Session::raise(MYSQL_STMT* stmt, std::string_view context) {
  fail(mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt), context);
}

void Session::fail(unsigned code, const std::string& sqlState, const std::string& message,
                   std::string_view context) {
  if (RollsBackTransaction(code, sqlState, rollbackOnTimeout_)) {
    const bool callers = explicit_ || (!batchTransaction_ && serverInTransaction());
    explicit_ = false;
    // The server has undone it already; the rollback makes sure nothing of it stays open
    // (switching autocommit on inside a transaction would commit it), and the connection is
    // back to committing each statement, as after any other end of a transaction.
    mysql_rollback(conn());
    mysql_autocommit(conn(), 1);
    if (callers) {
      lost_ = true;
      ++rollbacks_;
      try {
        ThrowFailure(code, sqlState, message, context, rollbackOnTimeout_);
      } catch (const DatabaseError& e) {
        lostBecause_ = e.what();
        lostState_ = e.sqlState();
        throw;
      }
    }
  }
  ThrowFailure(code, sqlState, message + timeoutNote(code), context, rollbackOnTimeout_);
}

void Session::requireUsable(uint64_t preparedAt) const {
  if (lost_ && preparedAt != rollbacks_)
    throw TransactionRolledBack(lostBecause_ +
                                    "; a statement prepared inside that transaction does not "
                                    "run before the transaction is ended",
                                lostState_, 0);
}

}  // namespace tarlic::driver::mysql
