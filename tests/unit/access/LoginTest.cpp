// A user and password given beside the connect string reach the driver exactly as typed,
// whatever the string says: the text of a URL cannot carry a password with ";", "?" or "=".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "access/ZProtocols.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "slots/DataModule.h"

namespace tarlic {
namespace {

// A driver that only records what it was asked to open, then refuses.
std::optional<driver::ConnectParams> g_seen;

void RegisterRecordingDriver() {
  RegisterZProtocolDriver("recording-1.0", [](const driver::ConnectParams& params) {
    g_seen = params;
    throw DatabaseError("refused on purpose");
    return std::unique_ptr<driver::Connection>();
  });
}

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecordingDriver();
    g_seen.reset();
  }
};

TEST_F(LoginTest, TheLoginReachesTheDriverAsTypedAndWinsOverTheUrl) {
  const std::string url = "zdbc:recording-1.0://h:3051/db?UID=SYSDBA;PWD=********;codepage=x";
  for (const std::string password : {"s3cr;et", "a?b=c", "=;?", " lead and trail ", ""}) {
    g_seen.reset();
    TmDB db;
    EXPECT_THROW(db.Connect(2, url, TLogin{"us;er", password}), DatabaseError);
    ASSERT_TRUE(g_seen) << password;
    EXPECT_EQ(g_seen->user, "us;er");
    EXPECT_EQ(g_seen->password, password);
    // The rest still comes from the URL.
    EXPECT_EQ(g_seen->host, "h");
    EXPECT_EQ(g_seen->port, 3051);
    EXPECT_EQ(g_seen->database, "db");
    EXPECT_EQ(g_seen->property("codepage"), "x");
  }
}

TEST_F(LoginTest, WithoutALoginTheUrlNamesUserAndPassword) {
  EXPECT_THROW(
      TZAccess::Class()->CreateConnection("zdbc:recording-1.0:///db?UID=u;PWD=s3cr;et;codepage=x"),
      DatabaseError);
  ASSERT_TRUE(g_seen);
  EXPECT_EQ(g_seen->user, "u");
  // The URL's own grammar ends the value at the ";".
  EXPECT_EQ(g_seen->password, "s3cr");
}

TEST_F(LoginTest, AFailedOpenDoesNotQuoteThePasswordOfTheString) {
  // Properties behind ";" without "?" belong to the database part, which a driver's
  // message may quote.
  RegisterZProtocolDriver("quoting-1.0", [](const driver::ConnectParams& params) {
    throw DatabaseError("I/O error for file \"" + params.database + "\"", "08001", 335544344);
    return std::unique_ptr<driver::Connection>();
  });
  TmDB db;
  try {
    db.Connect(1, "zdbc:quoting-1.0:///x.fdb;UID=u;PWD=topsecret");
    ADD_FAILURE() << "connected";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "I/O error for file \"x.fdb;UID=u;PWD=********\"");
    EXPECT_EQ(e.sqlState(), "08001");
    EXPECT_EQ(e.code(), 335544344);
  }
}

}  // namespace
}  // namespace tarlic
