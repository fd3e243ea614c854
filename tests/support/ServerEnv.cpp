/*
 * Reads the addresses of the PostgreSQL and MariaDB test servers from environment variables and
 * creates and drops databases on them. A test first fills a server description from the
 * environment, then builds a scratch database object on it, which creates a uniquely named
 * database and drops it on destruction. Each create or drop opens a short connection of its own,
 * separate from those the test makes with Params or Url.
 */
#include "ServerEnv.h"

#include <libpq-fe.h>
#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>

namespace tarlic::test {
namespace {

// A database name no other test process or test of this one picks: tests of one server run
// in parallel.
std::string ScratchDatabaseName() {
  // The process id separates parallel processes and the counter separates calls within one; the
  // random part makes a clash unlikely with a database left behind by an earlier process that had
  // the same id. A name looks like "tarlic_test_4711_1_52093".
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  return "tarlic_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
         std::to_string(random() % 1000000);
}

// Unset, empty, "0" and "false" count as off. The comparison is exact, so "False" or "no" counts
// as on.
bool FlagSet(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  const std::string_view text(value);
  return !text.empty() && text != "0" && text != "false";
}

// Runs `sql` on the server's maintenance database "postgres" as its superuser.
void RunOnServer(const PgServer& server, const std::string& sql) {
  const std::string port = std::to_string(server.port);
  // Both arrays are matched by position and end at the null entry, so a new keyword needs its
  // value at the same index.
  const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
  const char* values[] = {server.host.c_str(),     port.c_str(), "postgres", server.user.c_str(),
                          server.password.c_str(), nullptr};
  // libpq can return a connection object even when connecting failed, and it must still be
  // released; the unique_ptr does so on the throwing paths as well.
  std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdbParams(keywords, values, 0),
                                                  &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot reach the PostgreSQL test server: " +
                             std::string(PQerrorMessage(conn.get())));
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
  // Accepts only commands that return no rows; a SELECT would report a different status and throw
  // here. A null result counts as a fatal error.
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    throw std::runtime_error(sql + ": " + PQerrorMessage(conn.get()));
}

// Runs `sql` on the MariaDB test server as its test user, outside any database.
void RunOnMyServer(const MyServer& server, const std::string& sql) {
  std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn(mysql_init(nullptr), &mysql_close);
  if (!conn) throw std::runtime_error("cannot reach the MariaDB test server: out of memory");
  // No default database is named, because the one concerned may not exist yet or is about to be
  // dropped.
  if (mysql_real_connect(conn.get(), server.host.c_str(), server.user.c_str(),
                         server.password.c_str(), nullptr, static_cast<unsigned>(server.port),
                         nullptr, 0) == nullptr)
    throw std::runtime_error("cannot reach the MariaDB test server: " +
                             std::string(mysql_error(conn.get())));
  if (mysql_real_query(conn.get(), sql.data(), sql.size()) != 0)
    throw std::runtime_error(sql + ": " + mysql_error(conn.get()));
}

}  // namespace

bool ServersRequired() {
  return FlagSet("CI") || FlagSet("TARLIC_REQUIRE_SERVERS");
}

// An unset variable and an empty one look the same to callers.
std::string ServerAddress(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

std::string PgServer::Url(const std::string& database) const {
  return "zdbc:postgresql://" + host + ":" + std::to_string(port) + "/" + database +
         "?UID=" + user + ";PWD=" + password;
}

// The host alone decides whether a server is configured: without it `into` is left untouched. A
// missing port becomes 5432, while one that does not start with a number makes std::stoi throw.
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
  // template0 accepts an encoding other than its own, whereas copying the default template could
  // fail on a cluster that was not set up as UTF-8.
  RunOnServer(server, "CREATE DATABASE \"" + name + "\" ENCODING 'UTF8' TEMPLATE template0");
}

void DropPgDatabase(const PgServer& server, const std::string& name) {
  // FORCE ends sessions still connected to the database, which would otherwise make the drop fail.
  RunOnServer(server, "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
}

// If creation throws, the destructor does not run, so no drop is attempted.
PgScratchDatabase::PgScratchDatabase(const PgServer& server) : server_(server) {
  name_ = ScratchDatabaseName();
  CreatePgDatabase(server_, name_);
}

PgScratchDatabase::~PgScratchDatabase() {
  // An exception leaving a destructor would terminate the test process.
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

std::string MyServer::Url(const std::string& database) const {
  return "zdbc:mysql://" + host + ":" + std::to_string(port) + "/" + database + "?UID=" + user +
         ";PWD=" + password;
}

// Works like PgServerFromEnv, with 3306 as the default port.
bool MyServerFromEnv(MyServer& into) {
  const std::string host = ServerAddress("TARLIC_MY_HOST");
  if (host.empty()) return false;
  const std::string port = ServerAddress("TARLIC_MY_PORT");
  into.host = host;
  into.port = port.empty() ? 3306 : std::stoi(port);
  into.user = ServerAddress("TARLIC_MY_USER");
  into.password = ServerAddress("TARLIC_MY_PASSWORD");
  into.socket = ServerAddress("TARLIC_MY_SOCKET");
  return true;
}

void CreateMyDatabase(const MyServer& server, const std::string& name) {
  // utf8mb4 holds all of Unicode, including characters that take four bytes in UTF-8.
  RunOnMyServer(server, "CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4");
}

void DropMyDatabase(const MyServer& server, const std::string& name) {
  RunOnMyServer(server, "DROP DATABASE IF EXISTS `" + name + "`");
}

MyScratchDatabase::MyScratchDatabase(const MyServer& server) : server_(server) {
  name_ = ScratchDatabaseName();
  CreateMyDatabase(server_, name_);
}

// As with PostgreSQL, a failed drop must not escape the destructor.
MyScratchDatabase::~MyScratchDatabase() {
  try {
    DropMyDatabase(server_, name_);
  } catch (const std::exception&) {
    // The server is thrown away at the end of the run anyway.
  }
}

driver::ConnectParams MyScratchDatabase::Params() const {
  driver::ConnectParams params;
  params.protocol = "mysql";
  params.host = server_.host;
  params.port = server_.port;
  params.database = name_;
  params.user = server_.user;
  params.password = server_.password;
  return params;
}

}  // namespace tarlic::test
