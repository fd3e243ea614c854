// MySQL's failures as the driver contract reports them: the scope comes from the server's
// error number and SQLSTATE, and a connection that Connector/C finds broken is
// ConnectionLost.
#pragma once

#include <mysql.h>

#include <string_view>

#include "dataset/Errors.h"

namespace tarlic::driver::mysql {

// The scope of a failure with this error number and SQLSTATE.
FailureScope ScopeOfError(unsigned code, std::string_view sqlState);

// What a failure with this error number says of a size limit and how to raise it, to follow
// the server's message (which names neither); empty for other failures.
std::string_view LimitHint(unsigned code);

// Whether the server rolled the whole transaction back with this failure by itself: a
// deadlock or a serialization failure always, a lock wait timeout where the server is told
// to roll back on timeout (innodb_rollback_on_timeout; else it undoes the statement alone).
bool RollsBackTransaction(unsigned code, std::string_view sqlState, bool rollbackOnTimeout);

// A failure with which the server rolled the transaction back: every row written in it since
// it began is gone, and a statement sent after it is no longer inside it. It ends the move,
// as a failure of more than the row.
class TransactionRolledBack final : public DatabaseError {
 public:
  TransactionRolledBack(const std::string& message, std::string sqlState, long code)
      : DatabaseError(message, std::move(sqlState), code, FailureScope::Object) {}
};

// Throws the failure last reported on `conn` (or on `stmt`). `context`, when given, goes
// before the message.
[[noreturn]] void ThrowError(MYSQL* conn, std::string_view context = {});
[[noreturn]] void ThrowStmtError(MYSQL_STMT* stmt, std::string_view context = {});
// Throws a failure with this number, SQLSTATE and message (TransactionRolledBack for one
// that rolled the transaction back, see RollsBackTransaction).
[[noreturn]] void ThrowFailure(unsigned code, std::string_view sqlState, std::string_view message,
                               std::string_view context = {}, bool rollbackOnTimeout = false);

}  // namespace tarlic::driver::mysql
