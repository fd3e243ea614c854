// Turns a failed SQLite call into a DatabaseError carrying SQLite's own message text and
// its extended result code.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "dataset/Errors.h"

namespace tarlic::driver::sqlite {

// What result code rc (plain or extended) says about the work that follows: the file or
// the handle refuses every row (read-only, full, unreadable), or only this row was refused.
FailureScope ClassifyResult(int rc);

// The error for rc, described by the handle's message when the handle reports that same
// failure. `context`, when given, goes in front: "<context>: <SQLite's text>".
DatabaseError MakeError(sqlite3* db, int rc, std::string_view context = {});

[[noreturn]] inline void ThrowError(sqlite3* db, int rc, std::string_view context = {}) {
  throw MakeError(db, rc, context);
}

// Throws unless rc is SQLITE_OK.
inline void Check(sqlite3* db, int rc, std::string_view context = {}) {
  if (rc != SQLITE_OK) ThrowError(db, rc, context);
}

}  // namespace tarlic::driver::sqlite
