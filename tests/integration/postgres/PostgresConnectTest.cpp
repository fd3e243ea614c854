// Connecting: the protocols served, login failures that name no password, connect string
// properties as parameters of their own, the local server through its Unix socket.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PostgresFixture.h"
#include "drivers/DriverRegistry.h"

namespace tarlic::test {
namespace {

TEST(PostgresProtocols, EveryVersionIsServedByTheOneDriver) {
  for (const char* protocol : {"postgresql", "postgresql-7", "postgresql-8", "postgresql-9",
                               "postgresql-15", "PostgreSQL-16"}) {
    const driver::DriverEntry* entry = driver::FindDriver(protocol);
    ASSERT_NE(entry, nullptr) << protocol;
    EXPECT_EQ(entry->name, "postgres") << protocol;
    EXPECT_EQ(entry->serverKind, skPostgreSQL);
    EXPECT_TRUE(entry->can.savepoints);
  }
  for (const char* protocol : {"postgresql-", "postgresqlx", "postgres"})
    EXPECT_EQ(driver::FindDriver(protocol), nullptr) << protocol;
}

using PostgresConnect = PostgresFixture;

TEST_F(PostgresConnect, ReportsItsServerKindAndStartsInAutoCommit) {
  EXPECT_EQ(conn_->serverKind(), skPostgreSQL);
  EXPECT_FALSE(conn_->inTransaction());
  EXPECT_EQ(Rows("show TimeZone"), (std::vector<std::vector<std::string>>{{"UTC"}}));
  EXPECT_EQ(Rows("show client_encoding"), (std::vector<std::vector<std::string>>{{"UTF8"}}));
}

TEST_F(PostgresConnect, ARefusedLoginFailsWithTheServersMessageAndNoPassword) {
  driver::ConnectParams params = db_->Params();
  params.password = "Secret-Wrong-9";
  try {
    driver::OpenPostgresConnection(params);
    FAIL() << "a wrong password connected";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(Contains(e.what(), "password authentication failed")) << e.what();
    EXPECT_FALSE(Contains(e.what(), "Secret-Wrong-9")) << e.what();
    EXPECT_FALSE(Contains(e.what(), server_.password)) << e.what();
  }
  params = db_->Params();
  params.database = "no_such_database";
  EXPECT_THROW(
      {
        try {
          driver::OpenPostgresConnection(params);
        } catch (const DatabaseError& e) {
          EXPECT_TRUE(Contains(e.what(), "no_such_database")) << e.what();
          throw;
        }
      },
      DatabaseError);
}

TEST_F(PostgresConnect, AnUnreachableServerFailsAtOnce) {
  driver::ConnectParams params = db_->Params();
  params.port = 1;  // nothing listens there
  try {
    driver::OpenPostgresConnection(params);
    FAIL() << "connected to a closed port";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(Contains(e.what(), "Connection refused")) << e.what();
    EXPECT_FALSE(Contains(e.what(), server_.password)) << e.what();
  }
}

TEST_F(PostgresConnect, PropertiesArePassedAsParametersOfTheirOwn) {
  Exec("create schema other");
  driver::ConnectParams params = db_->Params();
  // Quotes, blanks and "=" inside a value must reach the server unchanged and set nothing
  // else, as they would if glued into a conninfo text.
  params.properties = {{"application_name", "tarlic 'x' dbname=postgres"},
                       {"connect_timeout", "10"},
                       {"search_path", "other, public"},
                       {"UID", "ignored"},
                       {"codepage", "WIN1251"}};
  auto conn = driver::OpenPostgresConnection(params);
  EXPECT_EQ(Rows("select current_setting('application_name'), current_database(), "
                 "current_schema(), current_setting('client_encoding')",
                 conn.get()),
            (std::vector<std::vector<std::string>>{
                {"tarlic 'x' dbname=postgres", db_->name(), "other", "UTF8"}}));

  // A setting's value with white space of any kind (a line break too) stays one value: it
  // cannot slip in a setting of its own.
  params.properties = {{"tarlic.note", "a\n-c statement_timeout=1\t-c work_mem=64"}};
  conn = driver::OpenPostgresConnection(params);
  EXPECT_EQ(Rows("select current_setting('tarlic.note'), current_setting('statement_timeout'), "
                 "current_setting('work_mem')",
                 conn.get()),
            (std::vector<std::vector<std::string>>{
                {"a\n-c statement_timeout=1\t-c work_mem=64", "0", "4MB"}}));

  params.properties = {{"sslmode", "no-such-mode"}};
  EXPECT_THROW(driver::OpenPostgresConnection(params), DatabaseError);
  params.properties = {{"no_such_setting", "1"}};
  EXPECT_THROW(driver::OpenPostgresConnection(params), DatabaseError);
}

TEST_F(PostgresConnect, AnEmptyHostReachesTheLocalServerThroughItsSocket) {
  if (server_.socketDir.empty()) GTEST_SKIP() << "TARLIC_PG_SOCKET_DIR is not set";
  // libpq looks for the local server's socket where PGHOST and PGPORT say, as psql does.
  setenv("PGHOST", server_.socketDir.c_str(), 1);
  setenv("PGPORT", std::to_string(server_.port).c_str(), 1);
  driver::ConnectParams params = db_->Params();
  params.host.clear();
  params.port = 0;
  std::unique_ptr<driver::Connection> conn;
  EXPECT_NO_THROW(conn = driver::OpenPostgresConnection(params));
  unsetenv("PGHOST");
  unsetenv("PGPORT");
  ASSERT_TRUE(conn);
  EXPECT_EQ(Rows("select inet_server_addr() is null", conn.get()),
            (std::vector<std::vector<std::string>>{{"True"}}));
}

}  // namespace
}  // namespace tarlic::test
