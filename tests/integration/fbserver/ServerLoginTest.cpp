// The short form of Connect (path, user, password) logs in through a real server with the
// password exactly as typed, even one holding ";", "?" and "=" that the composed URL's text
// cannot carry, and nothing the run writes shows it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DriverRows.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic::test {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class ServerLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = Env("TARLIC_FB_SERVER");
    if (server_.empty()) GTEST_SKIP() << "TARLIC_FB_SERVER is not set (scripts/test.sh sets it)";
    const size_t colon = server_.rfind(':');
    ASSERT_NE(colon, std::string::npos) << "TARLIC_FB_SERVER must be host:port";
    host_ = server_.substr(0, colon);
    port_ = std::stoi(server_.substr(colon + 1));
    user_ = "TARLIC_PW_" + std::to_string(::getpid());
  }

  void TearDown() override {
    if (!created_) return;
    auto admin = Open(Env("TARLIC_FB_USER"), Env("TARLIC_FB_PASSWORD"));
    ExecSql(*admin, "drop user " + user_);
  }

  std::unique_ptr<driver::Connection> Open(const std::string& user, const std::string& password,
                                           bool create = false) const {
    driver::ConnectParams params;
    params.protocol = "firebird-3.0";
    params.host = host_;
    params.port = port_;
    params.database = dir_.File("db.fdb");
    params.user = user;
    params.password = password;
    if (create) params.properties.emplace_back("create", "true");
    return driver::OpenFirebirdConnection(params);
  }

  ScratchDir dir_;
  std::string server_, host_, user_;
  int port_ = 0;
  bool created_ = false;
};

TEST_F(ServerLogin, ShortFormLogsInWithAPasswordHoldingUrlDelimiters) {
  const std::string password = "s3cr;et?a=b";
  {
    auto admin = Open(Env("TARLIC_FB_USER"), Env("TARLIC_FB_PASSWORD"), true);
    ExecSql(*admin, "create table T (ID integer, NAME varchar(20))");
    ExecSql(*admin, "create user " + user_ + " password '" + password + "'");
    created_ = true;
    ExecSql(*admin, "grant all on T to user " + user_);
  }
  // host/port:path reaches the server through the client's own syntax; the path ends in
  // .fdb, so Connect composes the interbase-6 URL with codepage=win1251.
  const std::string database = host_ + "/" + std::to_string(port_) + ":" + dir_.File("db.fdb");
  const RunResult run =
      RunScriptIn(TARLIC_BINARY, dir_,
                  "Echo on;\nConnect2 " + database + " " + user_ + " \"" + password +
                      "\";\nExecute2 \"insert into T values (1, "
                      "current_user)\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_NE(run.log.find("Use connection: zdbc:interbase-6:///" + database + "?UID=" + user_ +
                         ";PWD=********;codepage=win1251"),
            std::string::npos)
      << run.log;
  for (const std::string* text : {&run.log, &run.out})
    EXPECT_EQ(text->find("s3cr"), std::string::npos) << "the password is shown:\n" << *text;

  auto admin = Open(Env("TARLIC_FB_USER"), Env("TARLIC_FB_PASSWORD"));
  EXPECT_EQ(QueryRows(*admin, "select ID, trim(NAME) from T"),
            (std::vector<Row>{{Int(1), Text(user_)}}));
}

}  // namespace
}  // namespace tarlic::test
