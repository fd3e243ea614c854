// MariaDB through ODBC: MariaDB Connector/ODBC (libmaodbc), registered by
// scripts/odbc-setup.sh in an odbcinst.ini of the test run's own under the name in
// TARLIC_ODBC_MARIADB_DRIVER, against the throwaway server of scripts/mariadb-server.sh
// (TARLIC_MY_*). Each test database is created on that server for the test and dropped
// after it.
#include <string>
#include <string_view>

#include "Backend.h"

namespace tarlic::test {
namespace {

class OdbcMariadbBackend : public Backend {
 public:
  std::string Name() const override { return "OdbcMariadb"; }
  std::string DriverName() const override { return "odbc"; }
  std::string Protocol() const override { return "odbc"; }
  // Known from the driver's SQL_DBMS_NAME once connected.
  TServerKind Kind() const override { return skMySQL; }
  // MySQL keeps a name as it is written (tables on a case-sensitive file system).
  std::string Unquoted(std::string_view name) const override { return std::string(name); }
  const TypeNames& Types() const override {
    static const TypeNames types{.floating = "DOUBLE",
                                 .money = "DECIMAL(18,4)",
                                 .time = "TIME(6)",
                                 .timestamp = "DATETIME(6)",
                                 .oneByteText = "VARCHAR(40) CHARACTER SET cp1251",
                                 .textBlob = "LONGTEXT",
                                 .binaryBlob = "LONGBLOB",
                                 // The driver reports TINYINT(1), MySQL's BOOLEAN, as any TINYINT.
                                 .boolean = "BIT(1)"};
    return types;
  }

  const CatalogHooks* Catalog() const override { return &MariadbCatalog(); }

  std::string Unavailable() const override {
    MyServer server;
    if (!MyServerFromEnv(server))
      return "TARLIC_MY_HOST is not set (scripts/test.sh starts the MariaDB server)";
    if (ServerAddress("TARLIC_ODBC_MARIADB_DRIVER").empty())
      return "TARLIC_ODBC_MARIADB_DRIVER is not set (scripts/odbc-setup.sh registers the driver)";
    return {};
  }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    MyServer server;
    MyServerFromEnv(server);
    driver::ConnectParams params;
    params.protocol = Protocol();
    // utf8mb4, so that any character crosses whatever the server's default.
    params.database = "Driver={" + ServerAddress("TARLIC_ODBC_MARIADB_DRIVER") +
                      "};Server=" + server.host + ";Port=" + std::to_string(server.port) +
                      ";Database=" + DatabaseName(dir, name) + ";CHARSET=utf8mb4";
    params.user = server.user;
    params.password = server.password;
    return params;
  }

  std::unique_ptr<TestDatabase> Create(const ScratchDir& dir,
                                       std::string_view name) const override {
    return CreateMyTestDatabase(DatabaseName(dir, name), Params(dir, name));
  }

 private:
  static std::string DatabaseName(const ScratchDir& dir, std::string_view name) {
    return MyDatabaseName(dir, "_odbc_", name);
  }
};

const RegisterBackend kRegistered{std::make_unique<OdbcMariadbBackend>()};

}  // namespace
}  // namespace tarlic::test
