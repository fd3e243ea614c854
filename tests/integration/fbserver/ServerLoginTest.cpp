// The short form of Connect (path, user, password) logs in through a real server with the
// password exactly as typed, even one holding ";", "?" and "=" that the composed URL's text
// cannot carry, and nothing the run writes shows it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "DriverRows.h"
#include "ScriptRun.h"
#include "ServerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

class ServerLogin : public FirebirdServerFixture {
 protected:
  void SetUp() override {
    FirebirdServerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    login_ = "TARLIC_PW_" + std::to_string(::getpid());
  }

  void TearDown() override {
    if (!created_) return;
    auto admin = Open("db.fdb");
    ExecSql(*admin, "drop user " + login_);
  }

  std::string login_;
  bool created_ = false;
};

TEST_F(ServerLogin, ShortFormLogsInWithAPasswordHoldingUrlDelimiters) {
  const std::string password = "s3cr;et?a=b";
  {
    auto admin = Open("db.fdb", true);
    ExecSql(*admin, "create table T (ID integer, NAME varchar(20))");
    ExecSql(*admin, "create user " + login_ + " password '" + password + "'");
    created_ = true;
    ExecSql(*admin, "grant all on T to user " + login_);
  }
  // host/port:path reaches the server through the client's own syntax; the path ends in
  // .fdb, so Connect composes the interbase-6 URL with codepage=win1251.
  const std::string database = host_ + "/" + std::to_string(port_) + ":" + dir_.File("db.fdb");
  const RunResult run =
      RunScriptIn(TARLIC_BINARY, dir_,
                  "Echo on;\nConnect2 " + database + " " + login_ + " \"" + password +
                      "\";\nExecute2 \"insert into T values (1, "
                      "current_user)\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_NE(run.log.find("Use connection: zdbc:interbase-6:///" + database + "?UID=" + login_ +
                         ";PWD=********;codepage=win1251"),
            std::string::npos)
      << run.log;
  for (const std::string* text : {&run.log, &run.out})
    EXPECT_EQ(text->find("s3cr"), std::string::npos) << "the password is shown:\n" << *text;

  auto admin = Open("db.fdb");
  EXPECT_EQ(QueryRows(*admin, "select ID, trim(NAME) from T"),
            (std::vector<Row>{{Int(1), Text(login_)}}));
}

}  // namespace
}  // namespace tarlic::test
