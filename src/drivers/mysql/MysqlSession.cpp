/*
 * Keeps the users of one connection out of each other's way. Each command sent from here first
 * claims the connection, so that a statement still streaming rows lets go of it. Explicit
 * transactions are made by switching autocommit off, and explicit_ records that it must be
 * switched on again.
 */
#include "drivers/mysql/MysqlSession.h"

#include "dataset/Errors.h"
#include "drivers/mysql/MysqlError.h"
#include "drivers/mysql/MysqlStatement.h"

namespace tarlic::driver::mysql {

void Session::claim(const MysqlStatement* by) {
  if (streaming_ != nullptr && streaming_ != by) streaming_->releaseConnection();
}

// explicit_ is asked first because the server sets its flag only once a statement has begun the
// transaction: right after startTransaction it is still clear.
bool Session::inTransaction() const {
  if (explicit_) return true;
  unsigned status = 0;
  if (mariadb_get_infov(conn(), MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return false;
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void Session::startTransaction() {
  claim(nullptr);
  if (inTransaction())
    throw DatabaseError("MySQL: a transaction is open already", "25001", 0, FailureScope::Object);
  if (mysql_autocommit(conn(), 0) != 0) ThrowError(conn(), "START TRANSACTION");
  explicit_ = true;
}

void Session::commit() {
  claim(nullptr);
  if (!inTransaction()) return;
  const bool failed = mysql_commit(conn()) != 0;
  if (failed) {
    // A commit the server refuses ends the whole transaction: more than the row at hand.
    const unsigned code = mysql_errno(conn());
    // Copied before the rollback below, which would replace the handle's last error.
    const std::string state = mysql_sqlstate(conn());
    const std::string message = mysql_error(conn());
    explicit_ = false;
    // On a broken connection there is no server left to roll back or to restore autocommit on.
    if (ScopeOfError(code, state) == FailureScope::Connection)
      ThrowFailure(code, state, message, "COMMIT");
    mysql_rollback(conn());
    mysql_autocommit(conn(), 1);
    throw DatabaseError("COMMIT: " + message, state, static_cast<long>(code), FailureScope::Object);
  }
  // A transaction that a statement began itself never switched autocommit off, so there is nothing
  // to restore.
  if (explicit_) {
    explicit_ = false;
    if (mysql_autocommit(conn(), 1) != 0) ThrowError(conn(), "COMMIT");
  }
}

void Session::rollback() {
  claim(nullptr);
  if (!inTransaction()) return;
  if (mysql_rollback(conn()) != 0) ThrowError(conn(), "ROLLBACK");
  if (explicit_) {
    explicit_ = false;
    if (mysql_autocommit(conn(), 1) != 0) ThrowError(conn(), "ROLLBACK");
  }
}

void Session::exec(std::string_view sql, std::string_view context) {
  claim(nullptr);
  if (mysql_real_query(conn(), sql.data(), sql.size()) != 0) ThrowError(conn(), context);
  // Whatever rows it returned are not wanted.
  do {
    // Each result has to be taken off the connection before the next command can be sent. A
    // statement without rows, such as SET, gives null here.
    if (MYSQL_RES* result = mysql_store_result(conn())) mysql_free_result(result);
  } while (mysql_next_result(conn()) == 0);
}

}  // namespace tarlic::driver::mysql
