// Entry point of the PostgreSQL backend: the only name the access layer needs from this
// folder.
#pragma once

#include <memory>

#include "dataset/Driver.h"

namespace tarlic::driver {

// Connects through libpq. An empty host reaches the local server through its Unix socket,
// port 0 means libpq's default (5432). A property of the connect string that libpq knows
// (sslmode, connect_timeout, application_name, ...) goes to it as a parameter of its own;
// any other (search_path, statement_timeout, ...) is set in the server session, which
// refuses a name it does not know. The text always travels as UTF8 and the session's time
// zone is UTC. connect_timeout is 30 seconds unless given; read_timeout (seconds, none by
// default) bounds how long the server may stay silent during a statement. Throws DatabaseError with the server's message (never the password) when
// the login fails.
std::unique_ptr<Connection> OpenPostgresConnection(const ConnectParams& params);

}  // namespace tarlic::driver
