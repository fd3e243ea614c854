// Entry point of the SQLite backend: the only name the access layer needs from this folder.
#pragma once

#include <memory>

#include "dataset/Driver.h"

namespace tarlic::driver {

// Opens the database file named by params.database. A missing file is an error unless the
// property create=true asks for a new database; busy_timeout=<ms> sets how long a statement
// waits for another connection's lock (default 5000). Throws DatabaseError.
std::unique_ptr<Connection> OpenSqliteConnection(const ConnectParams& params);

}  // namespace tarlic::driver
