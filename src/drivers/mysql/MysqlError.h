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

// Throws the failure last reported on `conn` (or on `stmt`). `context`, when given, goes
// before the message.
[[noreturn]] void ThrowError(MYSQL* conn, std::string_view context = {});
[[noreturn]] void ThrowStmtError(MYSQL_STMT* stmt, std::string_view context = {});
// Throws a failure with this number, SQLSTATE and message.
[[noreturn]] void ThrowFailure(unsigned code, std::string_view sqlState, std::string_view message,
                               std::string_view context = {});

}  // namespace tarlic::driver::mysql
