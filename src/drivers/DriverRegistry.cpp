#include "drivers/DriverRegistry.h"

#include <utility>

#include "drivers/OracleOdbc.h"
#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/mysql/MysqlDriver.h"
#include "drivers/odbc/OdbcDriver.h"
#include "drivers/postgres/PostgresDriver.h"
#include "drivers/sqlite/SqliteDriver.h"
#include "util/Strings.h"

namespace tarlic::driver {

namespace {

// The built-in drivers, one line each. The Interbase and Firebird client versions that
// ZeosLib names all reach the one Firebird client library; the server decides what it
// accepts.
std::deque<DriverEntry> BuiltIn() {
  return {
      {"firebird",
       {"interbase-5", "interbase-6", "firebird-1.0", "firebird-1.5", "firebird-2.0",
        "firebird-2.1", "firebird-2.5", "firebird-3.0", "firebird-4.0"},
       &OpenFirebirdConnection,
       skInterbase,
       {.nativeBatch = true, .savepoints = true}},
      {"sqlite", {"sqlite", "sqlite-3"}, &OpenSqliteConnection, skUnknown, {.savepoints = true}},
      // One libpq serves every server version; "postgresql-*" takes versions not named yet.
      {"postgres",
       {"postgresql", "postgresql-7", "postgresql-8", "postgresql-9", "postgresql-*"},
       &OpenPostgresConnection,
       skPostgreSQL,
       {.nativeBatch = true, .savepoints = true}},
      // One Connector/C serves MySQL and MariaDB of every version.
      {"mysql",
       {"mysql", "mysql-4.1", "mysql-5", "mysql-*", "mariadb", "mariadb-*"},
       &OpenMysqlConnection,
       skMySQL,
       {.nativeBatch = true, .savepoints = true}},
      // Any ODBC data source or connect string ("odbc_w" and "odbc_a" are ZeosLib's names
      // for its ODBC protocols); the server is known once connected.
      {"odbc",
       {"odbc", "odbc_w", "odbc_a"},
       &OpenOdbcUrlConnection,
       skUnknown,
       {.nativeBatch = true, .serverKindAfterConnect = true}},
      // MS SQL Server and Sybase through FreeTDS's ODBC driver.
      {"odbc",
       {"mssql", "sybase"},
       &OpenFreeTdsConnection,
       skMSSQL,
       {.nativeBatch = true, .serverKindAfterConnect = true}},
      // Oracle of every version through the ODBC driver the user installs from Oracle; the
      // protocol alone says the server is Oracle.
      {"odbc", {"oracle", "oracle-*"}, &OpenOracleConnection, skOracle, {.nativeBatch = true}},
  };
}

std::deque<DriverEntry>& Registry() {
  static std::deque<DriverEntry> drivers = BuiltIn();
  return drivers;
}

}  // namespace

bool DriverEntry::Serves(std::string_view protocol) const {
  for (const std::string& p : protocols) {
    if (SameText(p, protocol)) return true;
    // "name-*": the name, a dash and any version after it.
    if (p.ends_with("-*") && protocol.size() >= p.size() &&
        SameText(protocol.substr(0, p.size() - 1), std::string_view(p).substr(0, p.size() - 1)))
      return true;
  }
  return false;
}

const std::deque<DriverEntry>& Drivers() {
  return Registry();
}

const DriverEntry* FindDriver(std::string_view protocol) {
  const std::deque<DriverEntry>& drivers = Registry();
  for (auto it = drivers.rbegin(); it != drivers.rend(); ++it)
    if (it->Serves(protocol)) return &*it;
  return nullptr;
}

void RegisterDriver(DriverEntry entry) {
  for (std::string& p : entry.protocols) p = LowerCase(p);
  Registry().push_back(std::move(entry));
}

}  // namespace tarlic::driver
