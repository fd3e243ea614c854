#include "ServerEnv.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>

namespace tarlic::test {
namespace {

bool FlagSet(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  const std::string_view text(value);
  return !text.empty() && text != "0" && text != "false";
}

// Runs `sql` on the server's maintenance database "postgres" as its superuser.
void RunOnServer(const PgServer& server, const std::string& sql) {
  const std::string port = std::to_string(server.port);
  const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
  const char* values[] = {server.host.c_str(),     port.c_str(), "postgres", server.user.c_str(),
                          server.password.c_str(), nullptr};
  std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdbParams(keywords, values, 0),
                                                  &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot reach the PostgreSQL test server: " +
                             std::string(PQerrorMessage(conn.get())));
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    throw std::runtime_error(sql + ": " + PQerrorMessage(conn.get()));
}

}  // namespace

bool ServersRequired() {
  return FlagSet("CI") || FlagSet("TARLIC_REQUIRE_SERVERS");
}

std::string ServerAddress(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

std::string PgServer::Url(const std::string& database) const {
  return "zdbc:postgresql://" + host + ":" + std::to_string(port) + "/" + database +
         "?UID=" + user + ";PWD=" + password;
}

bool PgServerFromEnv(PgServer& into) {
  const std::string host = ServerAddress("TARLIC_PG_HOST");
  if (host.empty()) return false;
  const std::string port = ServerAddress("TARLIC_PG_PORT");
  into.host = host;
  into.port = port.empty() ? 5432 : std::stoi(port);
  into.user = ServerAddress("TARLIC_PG_USER");
  into.password = ServerAddress("TARLIC_PG_PASSWORD");
  into.socketDir = ServerAddress("TARLIC_PG_SOCKET_DIR");
  return true;
}

void CreatePgDatabase(const PgServer& server, const std::string& name) {
  RunOnServer(server, "CREATE DATABASE \"" + name + "\" ENCODING 'UTF8' TEMPLATE template0");
}

void DropPgDatabase(const PgServer& server, const std::string& name) {
  RunOnServer(server, "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
}

PgScratchDatabase::PgScratchDatabase(const PgServer& server) : server_(server) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  name_ = "tarlic_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
          std::to_string(random() % 1000000);
  CreatePgDatabase(server_, name_);
}

PgScratchDatabase::~PgScratchDatabase() {
  try {
    DropPgDatabase(server_, name_);
  } catch (const std::exception&) {
    // The cluster is thrown away at the end of the run anyway.
  }
}

driver::ConnectParams PgScratchDatabase::Params() const {
  driver::ConnectParams params;
  params.protocol = "postgresql";
  params.host = server_.host;
  params.port = server_.port;
  params.database = name_;
  params.user = server_.user;
  params.password = server_.password;
  return params;
}

}  // namespace tarlic::test
