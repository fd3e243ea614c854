// The database servers whose catalogues and SQL the program knows apart. A driver
// connection reports its kind, so that a connection whose server is known only once it is
// open (ODBC, a gateway) still reaches the right catalogue statements.
#pragma once

#include <cstdint>

namespace tarlic {

enum TServerKind : int32_t {
  skUnknown = -1,
  skInterbase = 0,  // Interbase and Firebird
  skOracle = 1,
  skMSSQL = 2,
  // Beyond the three that the access classes name: reached through drivers of their own.
  skPostgreSQL = 3,
  skMySQL = 4,   // MySQL and MariaDB
  skSQLite = 5,  // by the engine in the process or through ODBC
};

}  // namespace tarlic
