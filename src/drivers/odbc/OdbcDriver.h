// Entry points of the ODBC backend (unixODBC): the only names the access layer and the
// driver registry need from this folder.
#pragma once

#include <memory>
#include <string>

#include "dataset/Driver.h"

namespace tarlic::driver {

// Opens a connection from a complete ODBC connect string ("Driver=...;Server=...;" or
// "DSN=...;"); `params` gives the protocol the connection reports and the password that
// no message may show. The server kind comes from the driver's SQL_DBMS_NAME. Throws
// DatabaseError (scope Object, the driver's SQLSTATE) when the connection fails, the
// driver's message after "cannot connect to <what>".
std::unique_ptr<Connection> OpenOdbcConnection(const std::string& connectString,
                                               const ConnectParams& params,
                                               const std::string& what);

// A generic ODBC URL: the database is a data source name or a whole connect string; the
// host and port of the URL play no part (the data source or the string says where the
// server is). The user, the password and the URL's other properties become attributes.
std::unique_ptr<Connection> OpenOdbcUrlConnection(const ConnectParams& params);

// MS SQL Server (protocol mssql) and Sybase (sybase) through FreeTDS's ODBC driver: host,
// port, database and the TDS version (property TDS_Version; 7.4 for MS SQL, 5.0 for
// Sybase by default) go to it as attributes. The property Driver names another
// registered driver or driver library; without it the driver registered as "FreeTDS" is
// used, or FreeTDS's library where Debian installs it.
std::unique_ptr<Connection> OpenFreeTdsConnection(const ConnectParams& params);

}  // namespace tarlic::driver
