// Entry point of the MySQL/MariaDB backend: the only name the access layer needs from this
// folder.
#pragma once

#include <memory>

#include "dataset/Driver.h"

namespace tarlic::driver {

// Connects through MariaDB Connector/C. An empty host reaches the local server through its
// Unix socket (the property socket=path names another one), port 0 means 3306. The text
// always travels as utf8mb4, the session's time zone is UTC, its mode strict, and the rows
// an UPDATE reports are the rows it matched. A property that Connector/C knows
// (connect_timeout, read_timeout, ssl_ca, ...) goes to it as a client option; any other
// (wait_timeout, sql_mode, ...) is set in the server session, which refuses a name it does
// not know. connect_timeout is 30 seconds unless given; there is no read timeout unless
// given. A stop signal during a wait runs KILL QUERY for the statement from a second
// connection. Throws DatabaseError with the server's message (never the password) when the
// login fails.
std::unique_ptr<Connection> OpenMysqlConnection(const ConnectParams& params);

}  // namespace tarlic::driver
