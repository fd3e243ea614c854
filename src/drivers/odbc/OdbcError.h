// ODBC's failures as the driver contract reports them: the diagnostic records of a handle
// become one message, and the scope comes from the SQLSTATE of the first record.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

#include "dataset/Errors.h"

namespace tarlic::driver::odbc {

// The scope of a failure with this SQLSTATE (five characters).
FailureScope ScopeOfSqlState(std::string_view sqlState);

// What a handle's diagnostic records say.
struct Diagnostics {
  std::string sqlState;  // of the first record
  long nativeCode = 0;
  std::string message;  // every record's text, "; " between them
};

// Reads the diagnostic records of `handle`; `rowNumber` > 0 keeps only the records of
// that row of a parameter array (all records when the driver numbers none). Every
// occurrence of `password` (when not empty) is masked.
Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle, bool wide,
                            std::string_view password, SQLLEN rowNumber = 0);

// Throws what the diagnostics of `handle` report: ConnectionLost for a connection that
// is gone, otherwise a DatabaseError. `context`, when given, goes before the message.
[[noreturn]] void ThrowDiagnostics(SQLSMALLINT type, SQLHANDLE handle, bool wide,
                                   std::string_view password, std::string_view context = {});

// The exception for diagnostics already read.
[[noreturn]] void ThrowError(const Diagnostics& diagnostics, std::string_view context = {});

// `message` with every occurrence of `password` masked.
std::string WithoutPassword(std::string message, std::string_view password);

inline bool Succeeded(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

}  // namespace tarlic::driver::odbc
