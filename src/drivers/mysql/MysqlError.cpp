#include "drivers/mysql/MysqlError.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <string>

namespace tarlic::driver::mysql {

FailureScope ScopeOfError(unsigned code, std::string_view sqlState) {
  switch (code) {
    // The connection is gone, or the server is going away under it.
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
    case ER_NET_READ_ERROR:
    case ER_NET_WRITE_INTERRUPTED:
    case ER_NET_READ_INTERRUPTED:
      return FailureScope::Connection;
    // A deadlock rolls the whole transaction back: every row written in it is gone.
    case ER_LOCK_DEADLOCK:
    // Read-only tables or server, a full disk or table, rights, missing objects.
    case ER_OPEN_AS_READONLY:
    case ER_OPTION_PREVENTS_STATEMENT:
    case ER_DISK_FULL:
    case ER_RECORD_FILE_FULL:
    case ER_NO_SUCH_TABLE:
    case ER_BAD_DB_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
    case ER_UNSUPPORTED_PS:
    case ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION:
    case ER_OUT_OF_RESOURCES:
    case ER_OUTOFMEMORY:
    // A statement stopped by KILL QUERY (a stop signal): never the row's own fault.
    case ER_QUERY_INTERRUPTED:
      return FailureScope::Object;
    // A lock held by someone else: the next row may well find its row free.
    case ER_LOCK_WAIT_TIMEOUT:
      return FailureScope::Row;
    default:
      break;
  }
  if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) return FailureScope::Object;
  if (sqlState.size() == 5) {
    const std::string_view cls = sqlState.substr(0, 2);
    if (cls == "08") return FailureScope::Connection;
    // Names and syntax (42), the transaction's state (25) or its rollback (40), a missing
    // database (3D), login (28), features (0A): every row alike.
    for (std::string_view object : {"42", "25", "40", "3D", "28", "0A"})
      if (cls == object) return FailureScope::Object;
  }
  // Keys and constraints (23), data (22), and anything not recognised (the server's
  // HY000 covers many a refused value): the row's own refusal.
  return FailureScope::Row;
}

std::string_view LimitHint(unsigned code) {
  switch (code) {
    case ER_NET_PACKET_TOO_LARGE:
      return " (a statement or value larger than max_allowed_packet, the server's limit: raise "
             "it with SET GLOBAL max_allowed_packet = 1073741824 or max_allowed_packet = 1G "
             "under [mysqld] in the server's configuration, 1 GB at most, then connect again)";
    case CR_NET_PACKET_TOO_LARGE:
      return " (a statement or value larger than max_allowed_packet, the client's limit: "
             "raise it with max_allowed_packet=1073741824 in the connect string, 1 GB at most)";
    // The server closes the connection on a packet over its limit, often before the client
    // has sent it all and could read why: the limit is the usual cause of a move that loses
    // its connection on a large value.
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
      return " (a statement or value larger than the server's max_allowed_packet ends the "
             "connection so: see SELECT @@max_allowed_packet, and raise it with SET GLOBAL "
             "max_allowed_packet = 1073741824 or max_allowed_packet = 1G under [mysqld] in the "
             "server's configuration, 1 GB at most)";
    default:
      return {};
  }
}

bool RollsBackTransaction(unsigned code, std::string_view sqlState, bool rollbackOnTimeout) {
  if (code == ER_LOCK_DEADLOCK) return true;
  if (code == ER_LOCK_WAIT_TIMEOUT) return rollbackOnTimeout;
  // Class 40, transaction rollback: the serialization failures (40001) and whatever else
  // the server reports as having ended the transaction.
  return sqlState.size() == 5 && sqlState.substr(0, 2) == "40";
}

void ThrowFailure(unsigned code, std::string_view sqlState, std::string_view message,
                  std::string_view context, bool rollbackOnTimeout) {
  std::string text;
  if (!context.empty()) {
    text.append(context);
    text.append(": ");
  }
  text.append(message.empty() ? std::string_view("unknown MySQL error") : message);
  text.append(LimitHint(code));
  if (RollsBackTransaction(code, sqlState, rollbackOnTimeout)) {
    text.append(" (the server rolled the whole transaction back)");
    throw TransactionRolledBack(text, std::string(sqlState), static_cast<long>(code));
  }
  const FailureScope scope = ScopeOfError(code, sqlState);
  if (scope == FailureScope::Connection)
    throw ConnectionLost(text, std::string(sqlState), static_cast<long>(code));
  throw DatabaseError(text, std::string(sqlState), static_cast<long>(code), scope);
}

void ThrowError(MYSQL* conn, std::string_view context) {
  ThrowFailure(mysql_errno(conn), mysql_sqlstate(conn), mysql_error(conn), context);
}

void ThrowStmtError(MYSQL_STMT* stmt, std::string_view context) {
  ThrowFailure(mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt), context);
}

}  // namespace tarlic::driver::mysql
