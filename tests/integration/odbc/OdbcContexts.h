// SQLite through ODBC: the SQLite ODBC driver (libsqlite3odbc), registered by
// scripts/odbc-setup.sh in an odbcinst.ini of the test run's own under the name in
// TARLIC_ODBC_SQLITE_DRIVER, on a database file of the test's scratch folder. Not one of
// the registered backends: that driver reports NUMERIC columns as doubles, so decimals
// cannot cross it exactly. The ODBC suites run on it for what it does report: a driver
// that writes no status per row of a parameter array.
#pragma once

#include <string>
#include <string_view>

#include <vector>

#include "Backend.h"

namespace tarlic::test {

class OdbcSqliteBackend : public Backend {
 public:
  std::string Name() const override { return "OdbcSqlite"; }
  std::string DriverName() const override { return "odbc"; }
  std::string Protocol() const override { return "odbc"; }
  TServerKind Kind() const override { return skSQLite; }
  const TypeNames& Types() const override {
    static const TypeNames types{.floating = "DOUBLE"};
    return types;
  }
  std::string Unavailable() const override {
    if (ServerAddress("TARLIC_ODBC_SQLITE_DRIVER").empty())
      return "TARLIC_ODBC_SQLITE_DRIVER is not set (scripts/odbc-setup.sh registers the driver)";
    return {};
  }
  bool Embedded() const override { return true; }
  bool ChecksTextLength() const override { return false; }
  bool TellsMissingTables() const override { return false; }
  std::string Unquoted(std::string_view name) const override { return std::string(name); }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    driver::ConnectParams params;
    params.protocol = Protocol();
    // A lock held by another connection is waited for, as the program's own SQLite
    // driver does; a test file needs no sync to disk.
    params.database = "Driver={" + ServerAddress("TARLIC_ODBC_SQLITE_DRIVER") +
                      "};Database=" + dir.File(std::string(name) + ".db") +
                      ";Timeout=5000;SyncPragma=off";
    return params;
  }
};

// The registered ODBC backends, and SQLite through ODBC after them.
inline std::vector<const Backend*> OdbcContexts() {
  static const OdbcSqliteBackend sqlite;
  std::vector<const Backend*> all = BackendsOfDriver("odbc");
  all.push_back(&sqlite);
  return all;
}

}  // namespace tarlic::test
