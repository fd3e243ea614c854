#include "drivers/DriverRegistry.h"

#include <utility>

#include "drivers/OracleOdbc.h"
#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/firebird/FirebirdSignals.h"
#include "drivers/mysql/MysqlDriver.h"
#include "drivers/odbc/OdbcDriver.h"
#include "drivers/postgres/PostgresDriver.h"
#include "drivers/sqlite/SqliteDriver.h"
#include "util/Strings.h"

namespace tarlic::driver {

namespace {

// The built-in drivers, one entry each. The Interbase and Firebird client versions that
// ZeosLib names all reach the one Firebird client library; the server decides what it
// accepts.
std::deque<DriverEntry> BuiltIn() {
  return {
      {.name = "firebird",
       .protocols = {"interbase-5", "interbase-6", "firebird-1.0", "firebird-1.5", "firebird-2.0",
                     "firebird-2.1", "firebird-2.5", "firebird-3.0", "firebird-4.0"},
       .open = &OpenFirebirdConnection,
       .serverKind = skInterbase,
       .can = {.savepoints = true},
       .dbxDriverNames = {"Interbase"},
       .prepareForStopSignals = &KeepFirebirdThroughStopSignals},
      {.name = "sqlite",
       .protocols = {"sqlite", "sqlite-3"},
       .open = &OpenSqliteConnection,
       .serverKind = skSQLite,
       .can = {.savepoints = true}},
      // One libpq serves every server version; "postgresql-*" takes versions not named yet.
      {.name = "postgres",
       .protocols = {"postgresql", "postgresql-7", "postgresql-8", "postgresql-9", "postgresql-*"},
       .open = &OpenPostgresConnection,
       .serverKind = skPostgreSQL,
       .can = {.savepoints = true}},
      // One Connector/C serves MySQL and MariaDB of every version.
      {.name = "mysql",
       .protocols = {"mysql", "mysql-4.1", "mysql-5", "mysql-*", "mariadb", "mariadb-*"},
       .open = &OpenMysqlConnection,
       .serverKind = skMySQL,
       .can = {.savepoints = true}},
      // Any ODBC data source or connect string ("odbc_w" and "odbc_a" are ZeosLib's names
      // for its ODBC protocols); the server is known once connected.
      {.name = "odbc",
       .protocols = {"odbc", "odbc_w", "odbc_a"},
       .open = &OpenOdbcUrlConnection,
       .can = {.serverKindAfterConnect = true}},
      // MS SQL Server and Sybase through FreeTDS's ODBC driver.
      {.name = "odbc",
       .protocols = {"mssql", "sybase"},
       .open = &OpenFreeTdsConnection,
       .serverKind = skMSSQL,
       .can = {.serverKindAfterConnect = true},
       .dbxDriverNames = {"MSSQL"}},
      // Oracle of every version through the ODBC driver the user installs from Oracle; the
      // protocol alone says the server is Oracle.
      {.name = "odbc",
       .protocols = {"oracle", "oracle-*"},
       .open = &OpenOracleConnection,
       .serverKind = skOracle,
       .dbxDriverNames = {"Oracle"}},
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

bool DriverEntry::ServesDbxDriver(std::string_view driverName) const {
  for (const std::string& name : dbxDriverNames)
    if (SameText(name, driverName)) return true;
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

const DriverEntry* FindDbxDriver(std::string_view driverName) {
  const std::deque<DriverEntry>& drivers = Registry();
  for (auto it = drivers.rbegin(); it != drivers.rend(); ++it)
    if (it->ServesDbxDriver(driverName)) return &*it;
  return nullptr;
}

void PrepareDriversForStopSignals() {
  std::vector<void (*)()> done;
  for (const DriverEntry& entry : Registry()) {
    if (!entry.prepareForStopSignals) continue;
    bool ran = false;
    for (void (*f)() : done) ran = ran || f == entry.prepareForStopSignals;
    if (ran) continue;
    entry.prepareForStopSignals();
    done.push_back(entry.prepareForStopSignals);
  }
}

void RegisterDriver(DriverEntry entry) {
  for (std::string& p : entry.protocols) p = LowerCase(p);
  Registry().push_back(std::move(entry));
}

}  // namespace tarlic::driver
