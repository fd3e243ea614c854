// PostgreSQL's failures as the driver contract reports them: the scope comes from the
// SQLSTATE class, and a connection that libpq finds broken is ConnectionLost.
#pragma once

#include <libpq-fe.h>

#include <string_view>

#include "dataset/Errors.h"

namespace tarlic::driver::postgres {

// The scope of a failure with this SQLSTATE (five characters; empty when libpq reported
// the failure itself).
FailureScope ScopeOfSqlState(std::string_view sqlState);

// Throws the failure that `result` (may be null) reports on `conn`: ConnectionLost when
// the connection is gone, otherwise a DatabaseError with the server's message, its detail
// and its SQLSTATE. `context`, when given, goes before the message.
[[noreturn]] void ThrowError(PGconn* conn, const PGresult* result, std::string_view context = {});

}  // namespace tarlic::driver::postgres
