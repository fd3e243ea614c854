// MS SQL Server and Sybase through FreeTDS: no such server runs here, so the path is
// followed up to the server's answer. A port where nothing listens gives FreeTDS's own
// refusal at once, as a failure of the connection's object, naming where it went and
// never the password, whichever way the connection was asked for.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ServerEnv.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "drivers/DriverRegistry.h"

namespace tarlic::test {
namespace {

constexpr const char* kPassword = "Sup3r-Secret-pw";

// A local port that nothing listens on: one the system just handed out and took back.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free local port");
  close(s);
  return ntohs(address.sin_port);
}

class FreeTdsConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ServerAddress("TARLIC_ODBC_TDS_DRIVER").empty()) {
      if (ServersRequired())
        FAIL() << "TARLIC_ODBC_TDS_DRIVER is not set, and drivers are required";
      GTEST_SKIP() << "TARLIC_ODBC_TDS_DRIVER is not set (scripts/odbc-setup.sh registers FreeTDS)";
    }
  }
};

TEST_F(FreeTdsConnectTest, ANonListeningPortIsRefusedWithoutShowingThePassword) {
  struct Case {
    const char* protocol;
    const char* server;
  };
  for (const Case& c : {Case{"mssql", "MS SQL Server"}, Case{"sybase", "Sybase server"}}) {
    SCOPED_TRACE(c.protocol);
    const int port = FreePort();
    const std::string where = std::string(c.server) + " 127.0.0.1:" + std::to_string(port);
    const driver::DriverEntry* entry = driver::FindDriver(c.protocol);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->can.serverKindAfterConnect);

    // Through the driver, and through a script's connect string.
    driver::ConnectParams params;
    params.protocol = c.protocol;
    params.host = "127.0.0.1";
    params.port = port;
    params.database = "sales";
    params.user = "sa";
    params.password = kPassword;
    const std::string url = "zdbc:" + std::string(c.protocol) +
                            "://127.0.0.1:" + std::to_string(port) +
                            "/sales?UID=sa;PWD=" + kPassword;
    std::vector<std::string> messages;
    try {
      entry->open(params);
      ADD_FAILURE() << "connected to a port where nothing listens";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.scope(), FailureScope::Object);
      EXPECT_TRUE(e.sqlState().starts_with("08")) << e.sqlState();
      messages.push_back(e.what());
    }
    try {
      TZAccess::Class()->CreateConnection(url);
      ADD_FAILURE() << "connected to a port where nothing listens";
    } catch (const DatabaseError& e) {
      messages.push_back(e.what());
    }
    for (const std::string& m : messages) {
      EXPECT_NE(m.find("cannot connect to " + where + " database \"sales\""), std::string::npos)
          << m;
      EXPECT_EQ(m.find(kPassword), std::string::npos) << m;
    }
  }
}

TEST_F(FreeTdsConnectTest, AnExplicitDriverThatIsNotRegisteredIsNamedInTheError) {
  driver::ConnectParams params;
  params.protocol = "mssql";
  params.host = "127.0.0.1";
  params.port = FreePort();
  params.password = kPassword;
  params.properties = {{"Driver", "No Such Driver"}, {"PWD", kPassword}};
  try {
    driver::FindDriver("mssql")->open(params);
    FAIL() << "connected without a driver";
  } catch (const DatabaseError& e) {
    const std::string m = e.what();
    EXPECT_EQ(e.scope(), FailureScope::Object);
    EXPECT_NE(m.find("No Such Driver"), std::string::npos) << m;
    EXPECT_EQ(m.find(kPassword), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace tarlic::test
