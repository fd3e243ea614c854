// Connecting: every protocol name reaches the driver, an empty host reaches the server's
// socket, the session always speaks utf8mb4 in UTC, properties become client options or
// session variables (a value never becomes SQL of its own), and a refused login says why
// without the password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MysqlFixture.h"
#include "dataset/Errors.h"
#include "drivers/DriverRegistry.h"

namespace tarlic::test {
namespace {

using MysqlConnect = MysqlFixture;

// The connection is opened through the registry's entry, not by calling the MySQL driver directly.
// Names with a version or in other case lead to the same entry, whose own name stays "mysql",
// while the connection reports the protocol as it was asked for.
TEST_F(MysqlConnect, EveryProtocolNameOpensTheDriver) {
  for (const char* protocol :
       {"mysql", "mysql-4.1", "mysql-5", "mysql-8.0", "MySQL-5", "mariadb", "mariadb-10.11"}) {
    SCOPED_TRACE(protocol);
    const driver::DriverEntry* entry = driver::FindDriver(protocol);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "mysql");
    EXPECT_EQ(entry->serverKind, skMySQL);
    driver::ConnectParams params = db_->Params();
    params.protocol = protocol;
    auto conn = entry->open(params);
    EXPECT_EQ(conn->protocol(), protocol);
    EXPECT_EQ(conn->serverKind(), skMySQL);
  }
}

TEST_F(MysqlConnect, AnEmptyHostReachesTheSocketAndTheSessionIsUtf8mb4InUtc) {
  ASSERT_FALSE(server_.socket.empty()) << "TARLIC_MY_SOCKET is not set";
  driver::ConnectParams params = db_->Params();
  params.host.clear();
  params.port = 0;
  // The codepage asks for latin1, yet the session is expected in utf8mb4: this property does not
  // change the character set.
  params.properties = {{"socket", server_.socket}, {"codepage", "latin1"}};
  auto conn = driver::OpenMysqlConnection(params);
  EXPECT_EQ(Rows("select @@character_set_client, @@character_set_results, @@time_zone, "
                 "@@tx_isolation, @@sql_mode like '%STRICT_ALL_TABLES%'",
                 conn.get()),
            (std::vector<std::vector<std::string>>{
                {"utf8mb4", "utf8mb4", "+00:00", "READ-COMMITTED", "1"}}));
  // The part after the last @ of user() is the host as the server sees it, which is localhost for
  // a connection through the socket.
  EXPECT_EQ(Rows("select substring_index(user(), '@', -1)", conn.get()),
            (std::vector<std::vector<std::string>>{{"localhost"}}));
}

// wait_timeout is a session variable, so its value can be read back from the server. UID is
// neither an option nor a variable here, and connecting with it must still succeed.
TEST_F(MysqlConnect, PropertiesBecomeClientOptionsOrSessionVariables) {
  driver::ConnectParams params = db_->Params();
  params.properties = {{"connect_timeout", "5"}, {"wait_timeout", "123"}, {"UID", "ignored"}};
  auto conn = driver::OpenMysqlConnection(params);
  EXPECT_EQ(Rows("select @@session.wait_timeout", conn.get()),
            (std::vector<std::vector<std::string>>{{"123"}}));

  struct Refused {
    std::pair<std::string, std::string> property;
    const char* message;
  };
  // In order: a name the server does not know, a value whose quote would close a string literal so
  // that the rest could run as SQL, and a name with characters no variable name has.
  const std::vector<Refused> refused = {
      {{"no_such_setting", "1"}, "no_such_setting"},
      {{"sql_mode", "ANSI'; drop database `" + db_->name() + "`; -- "}, "sql_mode"},
      {{"x; drop database y", "1"}, "is no variable name"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.property.first);
    // Replaces the whole list, so that only the property under test can cause the refusal.
    params.properties = {r.property};
    try {
      driver::OpenMysqlConnection(params);
      ADD_FAILURE() << "connected";
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(Contains(e.what(), r.message)) << e.what();
    }
  }
  // The database is still there.
  EXPECT_EQ(Rows("select database()"), (std::vector<std::vector<std::string>>{{db_->name()}}));
}

TEST_F(MysqlConnect, ARefusedLoginSaysWhyWithoutThePassword) {
  driver::ConnectParams params = db_->Params();
  params.password = "wrong-secret-password";
  try {
    driver::OpenMysqlConnection(params);
    FAIL() << "connected";
  } catch (const DatabaseError& e) {
    const std::string message = e.what();
    EXPECT_TRUE(Contains(message, "cannot connect to MySQL database \"" + db_->name() + "\""))
        << message;
    EXPECT_TRUE(Contains(message, "Access denied")) << message;
    EXPECT_FALSE(Contains(message, params.password)) << message;
    // An empty text is found in any text, so this check needs a server account that has a
    // password.
    EXPECT_FALSE(Contains(message, server_.password)) << message;
    // A refused login counts as Object scope; Connection scope is what a batch reports when a
    // working connection is lost.
    EXPECT_EQ(e.scope(), FailureScope::Object);
  }
  params = db_->Params();
  params.port = 1;  // nothing listens there
  EXPECT_THROW(driver::OpenMysqlConnection(params), DatabaseError);
}

}  // namespace
}  // namespace tarlic::test
