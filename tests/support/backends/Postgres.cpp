// PostgreSQL: the throwaway cluster that scripts/test.sh starts (scripts/pg-server.sh) and
// names in TARLIC_PG_HOST, TARLIC_PG_PORT, TARLIC_PG_USER and TARLIC_PG_PASSWORD. Each test
// database is a database of that server, named after the test's scratch folder, created
// for the test and dropped after it.
#include <string>
#include <string_view>

#include "Backend.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class PostgresBackend : public Backend {
 public:
  std::string Name() const override { return "Postgres"; }
  std::string DriverName() const override { return "postgres"; }
  std::string Protocol() const override { return "postgresql"; }
  TServerKind Kind() const override { return skPostgreSQL; }
  // PostgreSQL folds an unquoted name to lower case.
  std::string Unquoted(std::string_view name) const override { return LowerCase(name); }
  const TypeNames& Types() const override {
    static const TypeNames types{.smallInt = "SMALLINT",
                                 .integer = "INTEGER",
                                 .bigInt = "BIGINT",
                                 .floating = "DOUBLE PRECISION",
                                 .money = "NUMERIC(18,4)",
                                 .date = "DATE",
                                 .time = "TIME",
                                 .timestamp = "TIMESTAMP",
                                 .text = "VARCHAR(40)",
                                 .oneByteText = "VARCHAR(40)",
                                 .textBlob = "TEXT",
                                 .binaryBlob = "BYTEA",
                                 .boolean = "BOOLEAN"};
    return types;
  }

  const CatalogHooks* Catalog() const override { return &PostgresCatalog(); }

  std::string Unavailable() const override {
    PgServer server;
    if (!PgServerFromEnv(server))
      return "TARLIC_PG_HOST is not set (scripts/test.sh starts the PostgreSQL server)";
    return {};
  }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    PgServer server;
    PgServerFromEnv(server);
    driver::ConnectParams params;
    params.protocol = Protocol();
    params.host = server.host;
    params.port = server.port;
    params.database = DatabaseName(dir, name);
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
    return PgDatabaseName(dir, "-", name);
  }
};

const RegisterBackend kRegistered{std::make_unique<PostgresBackend>()};

}  // namespace
}  // namespace tarlic::test
