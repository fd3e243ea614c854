// Connect texts that fail, malformed or refused, through the real executable: neither the
// log (with Echo on) nor standard output may show any part of their password, in any letter
// case, whatever shape the text has and whatever the server quotes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "ScriptRun.h"
#include "ServerEnv.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

struct LeakCase {
  std::string script;
  std::vector<std::string> secrets;  // no part of the output may hold one, in any case
};

void ExpectNoSecret(const LeakCase& c) {
  SCOPED_TRACE(c.script);
  ScratchDir dir;
  const RunResult run = RunScriptIn(TARLIC_BINARY, dir, "Echo on;\n" + c.script);
  EXPECT_EQ(run.exitCode, 1) << run.log << run.out;  // every case fails its statement
  const std::string log = LowerCase(run.log);
  const std::string out = LowerCase(run.out);
  for (const std::string& secret : c.secrets) {
    EXPECT_EQ(log.find(LowerCase(secret)), std::string::npos) << secret << "\n" << run.log;
    EXPECT_EQ(out.find(LowerCase(secret)), std::string::npos) << secret << "\n" << run.out;
  }
}

std::string Connect(const std::string& text) {
  return "Connect1 \"" + text + "\";\n";
}

// Texts that no parser takes, or takes and hands to nothing that answers.
TEST(ConnectSecret, AMalformedConnectTextShowsNoPassword) {
  const LeakCase cases[] = {
      // A dbx: string with the colon of "://" left out, or one slash short.
      {Connect("dbx:PostgreSQL//scott:TopSecret5@127.0.0.1:/db"), {"TopSecret5"}},
      {Connect("dbx:MySQL:/scott:TopSecret15@db"), {"TopSecret15"}},
      {Connect("dbx:ib:/SYSDBA:TopSecret17@localhost:/nowhere.fdb"), {"TopSecret17"}},
      {Connect("dbx:Interbase:SYSDBA:Top:Secret18@nowhere.fdb"), {"Secret18"}},
      // A zdbc: URL with the credentials written in front of the host: the port is no
      // number then.
      {Connect("zdbc:postgresql://scott:TopSecret16@127.0.0.1:5432/db"), {"TopSecret16"}},
      // A path, a user and a password written as one token, also inside a zdbc: URL.
      {Connect("/nowhere/db.fdb SYSDBA TopSecret24"), {"TopSecret24"}},
      {Connect("zdbc:firebird-3.0:////nowhere/db.fdb SYSDBA TopSecret25"), {"TopSecret25"}},
      // Oracle's own user/password@service.
      {Connect("scott/TopSecret22@ORCL"), {"TopSecret22"}},
      // ODBC connect strings: an "&" inside the password, braces holding a ";".
      {Connect("dbx:ODBC://:@DSN=tarlic-no-such-dsn;Password=Top&Secret20"), {"Secret20"}},
      {Connect("zdbc:odbc:DSN=tarlic-no-such-dsn;PWD={Top;Secret26};UID=u"), {"Secret26"}},
  };
  for (const LeakCase& c : cases) ExpectNoSecret(c);
}

// The same refused by a real server, which quotes back what it did not understand.
TEST(ConnectSecret, AServersRefusalShowsNoPassword) {
  PgServer pg;
  TARLIC_PG_SERVER_FROM_ENV(pg);
  MyServer my;
  TARLIC_MY_SERVER_FROM_ENV(my);
  const std::string pgAt = pg.host + ":" + std::to_string(pg.port);
  const std::string myAt = my.host + ":" + std::to_string(my.port);
  std::vector<LeakCase> cases = {
      {Connect("zdbc:postgresql://" + pgAt + "/postgres?UID=scott;PWD=Top&Secret13"), {"Secret13"}},
      // A ";" in the password: its tail becomes a property of its own, which libpq and the
      // MariaDB server name in their refusal.
      {Connect("zdbc:postgresql://" + pgAt + "/postgres?UID=scott;PWD=Top;Secret14"), {"Secret14"}},
      {Connect("zdbc:mysql://" + myAt + "/mysql?UID=" + my.user + ";PWD=" + my.password +
               ";Secret21"),
       {"Secret21", my.password}},
  };
  if (const char* driver = std::getenv("TARLIC_ODBC_PG_DRIVER"))
    cases.push_back({Connect("zdbc:odbc:Driver={" + std::string(driver) + "};Server=" + pg.host +
                             ";Port=" + std::to_string(pg.port) +
                             ";Database=postgres;UID=scott;PWD={Top;Secret19}"),
                     {"Secret19"}});
  // A secret of the environment that the server folds to lower case in its message.
  ::setenv("TARLIC_TEST_LEAK", "TopSecret23", 1);
  cases.push_back({"DefineEnv PW=TARLIC_TEST_LEAK;\n" + Connect(pg.Url("postgres")) +
                       "Execute1 \"select * from %PW%\";\n",
                   {"TopSecret23", pg.password}});
  for (const LeakCase& c : cases) ExpectNoSecret(c);
  ::unsetenv("TARLIC_TEST_LEAK");
}

}  // namespace
}  // namespace tarlic::test
