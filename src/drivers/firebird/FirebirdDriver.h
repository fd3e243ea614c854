// Entry point of the Firebird / Interbase backend over libfbclient's C API.
#pragma once

#include <memory>

#include "dataset/Driver.h"

namespace tarlic::driver {

// Opens (or, with the property create=true, creates when missing) the database that
// `params` names: an empty host opens the file with the embedded engine, a host reaches a
// server as "host[/port]:path". The property codepage sets the connection character set
// (default UTF8); role sets the SQL role; connect_timeout (seconds, 30 by default) bounds a
// connect to a server and read_timeout (seconds, none by default) how long a statement may
// wait on it. Any other property is refused, naming the known ones. Raises DatabaseError
// with the server's text.
std::unique_ptr<Connection> OpenFirebirdConnection(const ConnectParams& params);

}  // namespace tarlic::driver
