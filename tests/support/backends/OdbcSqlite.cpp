// SQLite through ODBC: the SQLite ODBC driver (libsqlite3odbc), registered by
// scripts/odbc-setup.sh in an odbcinst.ini of the test run's own under the name in
// TARLIC_ODBC_SQLITE_DRIVER, on a database file of the test's scratch folder.
#include <memory>
#include <string>
#include <string_view>

#include "Backend.h"

namespace tarlic::test {
namespace {

class OdbcSqliteBackend : public Backend {
 public:
  std::string Name() const override { return "OdbcSqlite"; }
  std::string DriverName() const override { return "odbc"; }
  std::string Protocol() const override { return "odbc"; }
  // Known from the driver's SQL_DBMS_NAME once connected.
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
  // The driver gives a double as the text of its first 15 digits.
  int DoubleDigits() const override { return 15; }
  bool ChecksValueTypes() const override { return false; }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    return ParamsOf(dir, name, false);
  }

  // The driver makes a missing file unless told not to (NoCreat): only Create makes one.
  std::unique_ptr<TestDatabase> Create(const ScratchDir& dir,
                                       std::string_view name) const override {
    TestDatabase(ParamsOf(dir, name, true)).Connect();
    return std::make_unique<TestDatabase>(Params(dir, name));
  }

 private:
  driver::ConnectParams ParamsOf(const ScratchDir& dir, std::string_view name, bool create) const {
    driver::ConnectParams params;
    params.protocol = Protocol();
    // A lock held by another connection is waited for, as the program's own SQLite
    // driver does; a test file needs no sync to disk.
    params.database = "Driver={" + ServerAddress("TARLIC_ODBC_SQLITE_DRIVER") +
                      "};Database=" + dir.File(std::string(name) + ".db") +
                      ";Timeout=5000;SyncPragma=off;NoCreat=" + (create ? "0" : "1");
    return params;
  }
};

const RegisterBackend kRegistered{std::make_unique<OdbcSqliteBackend>()};

}  // namespace
}  // namespace tarlic::test
