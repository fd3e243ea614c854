// MariaDB: the throwaway server that scripts/test.sh starts (scripts/mariadb-server.sh)
// and names in TARLIC_MY_HOST, TARLIC_MY_PORT, TARLIC_MY_USER and TARLIC_MY_PASSWORD. Each
// test database is a database of that server, named after the test's scratch folder,
// created for the test and dropped after it.
#include <string>
#include <string_view>

#include "Backend.h"

namespace tarlic::test {
namespace {

class MariadbBackend : public Backend {
 public:
  std::string Name() const override { return "Mariadb"; }
  std::string DriverName() const override { return "mysql"; }
  std::string Protocol() const override { return "mysql"; }
  TServerKind Kind() const override { return skMySQL; }
  // MySQL keeps a name as it is written (tables on a case-sensitive file system).
  std::string Unquoted(std::string_view name) const override { return std::string(name); }
  const TypeNames& Types() const override {
    static const TypeNames types{.smallInt = "SMALLINT",
                                 .integer = "INTEGER",
                                 .bigInt = "BIGINT",
                                 .floating = "DOUBLE",
                                 .money = "DECIMAL(18,4)",
                                 .date = "DATE",
                                 .time = "TIME(6)",
                                 .timestamp = "DATETIME(6)",
                                 .text = "VARCHAR(40)",
                                 .oneByteText = "VARCHAR(40) CHARACTER SET cp1251",
                                 .textBlob = "LONGTEXT",
                                 .binaryBlob = "LONGBLOB",
                                 .boolean = "BOOLEAN"};
    return types;
  }

  const CatalogHooks* Catalog() const override { return &MariadbCatalog(); }

  std::string Unavailable() const override {
    MyServer server;
    if (!MyServerFromEnv(server))
      return "TARLIC_MY_HOST is not set (scripts/test.sh starts the MariaDB server)";
    return {};
  }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    MyServer server;
    MyServerFromEnv(server);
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
    return CreateMyTestDatabase(DatabaseName(dir, name), Params(dir, name));
  }

 private:
  static std::string DatabaseName(const ScratchDir& dir, std::string_view name) {
    return MyDatabaseName(dir, "_", name);
  }
};

const RegisterBackend kRegistered{std::make_unique<MariadbBackend>()};

}  // namespace
}  // namespace tarlic::test
