// What the connection and its statements share: the handles, how text crosses to the
// driver, the transaction state and the password no message may show.
#pragma once

#include <cstdint>
#include <string>

#include "dataset/ServerKind.h"
#include "drivers/odbc/OdbcHandles.h"

namespace tarlic::driver::odbc {

// Whether the driver writes each row's status of a parameter array.
enum class ParamStatus : uint8_t { Unknown, Written, NotWritten };

struct Session {
  EnvHandle env;  // freed after the connection (members go in reverse order)
  DbcHandle dbc;
  // Text goes to the driver as UTF-16 through the wide interface; false: as UTF-8 bytes
  // through the narrow one (the SQLite driver keeps UTF-8 and has no wide interface).
  bool wide = true;
  std::string protocol;
  std::string password;  // masked out of every message
  std::string dbmsName;
  TServerKind kind = skUnknown;
  bool inTransaction = false;
  // Cursors open on the connection's statements: a commit may close them, or end the
  // transaction the driver keeps for them.
  int openCursors = 0;
  ParamStatus paramStatus = ParamStatus::Unknown;

  SQLHDBC hdbc() const { return dbc.get(); }
  [[noreturn]] void fail(std::string_view context) const;
};

}  // namespace tarlic::driver::odbc
