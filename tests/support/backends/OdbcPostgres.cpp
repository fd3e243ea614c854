// PostgreSQL through ODBC: psqlODBC's Unicode driver, registered by scripts/odbc-setup.sh
// in an odbcinst.ini of the test run's own under the name in TARLIC_ODBC_PG_DRIVER,
// against the throwaway cluster of scripts/pg-server.sh (TARLIC_PG_*). Each test database
// is created on that server for the test and dropped after it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "Backend.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class OdbcPostgresBackend : public Backend {
 public:
  std::string Name() const override { return "OdbcPostgres"; }
  std::string DriverName() const override { return "odbc"; }
  std::string Protocol() const override { return "odbc"; }
  // Known from the driver's SQL_DBMS_NAME once connected.
  TServerKind Kind() const override { return skPostgreSQL; }
  std::string Unquoted(std::string_view name) const override { return LowerCase(name); }
  const TypeNames& Types() const override {
    static const TypeNames types{.binaryBlob = "BYTEA"};
    return types;
  }

  const CatalogHooks* Catalog() const override { return &PostgresCatalog(); }

  std::string Unavailable() const override {
    PgServer server;
    if (!PgServerFromEnv(server))
      return "TARLIC_PG_HOST is not set (scripts/test.sh starts the PostgreSQL server)";
    if (ServerAddress("TARLIC_ODBC_PG_DRIVER").empty())
      return "TARLIC_ODBC_PG_DRIVER is not set (scripts/odbc-setup.sh registers the driver)";
    return {};
  }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    PgServer server;
    PgServerFromEnv(server);
    driver::ConnectParams params;
    params.protocol = Protocol();
    // Booleans as SQL_BIT and bytea as binary, not as text; UTF-8 whatever the server's
    // encoding.
    params.database = "Driver={" + ServerAddress("TARLIC_ODBC_PG_DRIVER") +
                      "};Server=" + server.host + ";Port=" + std::to_string(server.port) +
                      ";Database=" + DatabaseName(dir, name) + ";BoolsAsChar=0";
    params.user = server.user;
    params.password = server.password;
    return params;
  }

  std::unique_ptr<TestDatabase> Create(const ScratchDir& dir,
                                       std::string_view name) const override {
    return CreatePgTestDatabase(DatabaseName(dir, name), Params(dir, name));
  }

 private:
  static std::string DatabaseName(const ScratchDir& dir, std::string_view name) {
    return PgDatabaseName(dir, "-odbc-", name);
  }
};

const RegisterBackend kRegistered{std::make_unique<OdbcPostgresBackend>()};

}  // namespace
}  // namespace tarlic::test
