// Entry point of the Firebird / Interbase backend over libfbclient's C API.
#pragma once

#include <memory>

#include "dataset/Driver.h"

namespace tarlic::driver {

// Opens (or, with the property create=true, creates when missing) the database that
// `params` names: an empty host opens the file with the embedded engine, a host reaches a
// server as "host[/port]:path". The property codepage sets the connection character set
// (default UTF8); role sets the SQL role. Raises DatabaseError with the server's text.
std::unique_ptr<Connection> OpenFirebirdConnection(const ConnectParams& params);

}  // namespace tarlic::driver
