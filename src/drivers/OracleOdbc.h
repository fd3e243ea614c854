// Oracle through the ODBC driver that Oracle ships with its Instant Client: no Oracle driver
// is free to ship with this program, so the user installs one and names it.
#pragma once

#include <memory>

#include "dataset/Driver.h"

namespace tarlic::driver {

// The database is a TNS name or an Easy Connect "host[:port]/service"; a host in the URL
// makes it host[:port]/database. The ODBC driver is the one the property OdbcDriver names,
// or else OdbcDriver of the [Oracle] section of dbxdrivers.ini. Without one, or when the
// driver manager cannot load it, the error says what to install and where to name it.
std::unique_ptr<Connection> OpenOracleConnection(const ConnectParams& params);

}  // namespace tarlic::driver
