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
  return DatabaseError(message, {}, code);
}

}  // namespace tarlic::driver::sqlite
