// Where the tests find a database server (Firebird, PostgreSQL, MariaDB): an address
// in an environment variable that scripts/test.sh sets after starting the server.
// A bare ctest run has none and skips those tests; a CI run or scripts/test.sh must not pass
// while skipping them, so there a missing address fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dataset/Driver.h"

namespace tarlic::test {

// True under CI (CI set, and not "false" or "0") or with TARLIC_REQUIRE_SERVERS set likewise.
bool ServersRequired();

// The value of `variable`, empty when it is not set.
std::string ServerAddress(const char* variable);

// The throwaway PostgreSQL cluster of scripts/pg-server.sh, as scripts/test.sh names it in
// TARLIC_PG_HOST, TARLIC_PG_PORT, TARLIC_PG_USER, TARLIC_PG_PASSWORD and
// TARLIC_PG_SOCKET_DIR (the folder of its Unix socket).
struct PgServer {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
  std::string socketDir;

  // The connect string of a database on this server, as a script writes it.
  std::string Url(const std::string& database) const;
};

// The server named in the environment; false (and `into` untouched) when TARLIC_PG_HOST is
// not set.
bool PgServerFromEnv(PgServer& into);

// Creates (UTF8) and drops (with whatever is still connected to it) a database of the
// PostgreSQL test server; both raise std::runtime_error with the server's message.
void CreatePgDatabase(const PgServer& server, const std::string& name);
void DropPgDatabase(const PgServer& server, const std::string& name);

// A database of one test's own on the PostgreSQL test server: created under a name no
// other test uses, dropped with whatever is still connected to it when the object goes.
class PgScratchDatabase {
 public:
  explicit PgScratchDatabase(const PgServer& server);
  ~PgScratchDatabase();
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

  const std::string& name() const { return name_; }
  // The connect string a script writes for it.
  std::string Url() const { return server_.Url(name_); }
  // The driver's parameters for it (protocol "postgresql").
  driver::ConnectParams Params() const;

 private:
  PgServer server_;
  std::string name_;
};

// The throwaway MariaDB server of scripts/mariadb-server.sh, as scripts/test.sh names it in
// TARLIC_MY_HOST, TARLIC_MY_PORT, TARLIC_MY_USER, TARLIC_MY_PASSWORD and TARLIC_MY_SOCKET
// (the path of its Unix socket).
struct MyServer {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
  std::string socket;

  // The connect string of a database on this server, as a script writes it.
  std::string Url(const std::string& database) const;
};

// The server named in the environment; false (and `into` untouched) when TARLIC_MY_HOST is
// not set.
bool MyServerFromEnv(MyServer& into);

// Creates (utf8mb4) and drops a database of the MariaDB test server; both raise
// std::runtime_error with the server's message.
void CreateMyDatabase(const MyServer& server, const std::string& name);
void DropMyDatabase(const MyServer& server, const std::string& name);

// A database of one test's own on the MariaDB test server: created under a name no other
// test uses, dropped when the object goes.
class MyScratchDatabase {
 public:
  explicit MyScratchDatabase(const MyServer& server);
  ~MyScratchDatabase();
  MyScratchDatabase(const MyScratchDatabase&) = delete;
  MyScratchDatabase& operator=(const MyScratchDatabase&) = delete;

  const std::string& name() const { return name_; }
  // The connect string a script writes for it.
  std::string Url() const { return server_.Url(name_); }
  // The driver's parameters for it (protocol "mysql").
  driver::ConnectParams Params() const;

 private:
  MyServer server_;
  std::string name_;
};

}  // namespace tarlic::test

// In a fixture's SetUp or a test body: `into` takes the address in `variable`; when there is
// none the test fails if servers are required, and is skipped otherwise.
#define TARLIC_SERVER_FROM_ENV(into, variable)                              \
  do {                                                                      \
    (into) = ::tarlic::test::ServerAddress(variable);                       \
    if ((into).empty()) {                                                   \
      if (::tarlic::test::ServersRequired())                                \
        FAIL() << variable                                                  \
               << " is not set, and servers are required here (CI or "      \
                  "TARLIC_REQUIRE_SERVERS): the server was not started";    \
      GTEST_SKIP() << variable                                              \
                   << " is not set (scripts/test.sh starts the server and " \
                      "sets it)";                                           \
    }                                                                       \
  } while (false)

// The same for the PostgreSQL test server: `into` (a PgServer) is filled from the
// environment, or the test fails or is skipped as above.
#define TARLIC_PG_SERVER_FROM_ENV(into)                                              \
  do {                                                                               \
    if (!::tarlic::test::PgServerFromEnv(into)) {                                    \
      if (::tarlic::test::ServersRequired())                                         \
        FAIL() << "TARLIC_PG_HOST is not set, and servers are required here (CI or " \
                  "TARLIC_REQUIRE_SERVERS): the PostgreSQL server was not started";  \
      GTEST_SKIP() << "TARLIC_PG_HOST is not set (scripts/test.sh starts the "       \
                      "PostgreSQL server and sets it)";                              \
    }                                                                                \
  } while (false)

// The same for the MariaDB test server: `into` (a MyServer) is filled from the environment,
// or the test fails or is skipped as above.
#define TARLIC_MY_SERVER_FROM_ENV(into)                                              \
  do {                                                                               \
    if (!::tarlic::test::MyServerFromEnv(into)) {                                    \
      if (::tarlic::test::ServersRequired())                                         \
        FAIL() << "TARLIC_MY_HOST is not set, and servers are required here (CI or " \
                  "TARLIC_REQUIRE_SERVERS): the MariaDB server was not started";     \
      GTEST_SKIP() << "TARLIC_MY_HOST is not set (scripts/test.sh starts the "       \
                      "MariaDB server and sets it)";                                 \
    }                                                                                \
  } while (false)
