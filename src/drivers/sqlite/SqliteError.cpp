#include "drivers/sqlite/SqliteError.h"

#include <string>

namespace tarlic::driver::sqlite {

DatabaseError MakeError(sqlite3* db, int rc, std::string_view context) {
  // sqlite3_errmsg describes the latest failure on the handle; when that is not the
  // failure in hand (or there is no handle) only the code's generic text is known.
  const char* text = sqlite3_errstr(rc);
  int code = rc;
  if (db && (sqlite3_errcode(db) & 0xff) == (rc & 0xff)) {
    text = sqlite3_errmsg(db);
    code = sqlite3_extended_errcode(db);
  }
  std::string message;
  if (!context.empty()) {
    message.append(context);
    message.append(": ");
  }
  message.append(text ? text : "unknown SQLite error");
  return DatabaseError(message, {}, code, ClassifyResult(code));
}

FailureScope ClassifyResult(int rc) {
  switch (rc & 0xff) {
    // The file or the handle refuses every write alike.
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return FailureScope::Object;
    // SQLITE_CONSTRAINT, SQLITE_MISMATCH, SQLITE_TOOBIG, SQLITE_RANGE, SQLITE_BUSY and
    // SQLITE_LOCKED (a lock that outlasted the busy timeout), and anything not recognised:
    // the row's own refusal.
    default:
      return FailureScope::Row;
  }
}

}  // namespace tarlic::driver::sqlite
