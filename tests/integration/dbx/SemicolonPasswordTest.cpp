// A password holding ";" (and "&", ":", "/", "%", a blank) taken from the environment reaches
// a real server exactly through the connect forms that can carry it: a dbx: string and a
// braced ODBC attribute. A zdbc: URL cannot (";" separates its properties): the login is
// refused, and the password shows nowhere.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "E2EFixture.h"
#include "ServerEnv.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

constexpr const char* kPassword = "Pa;ss w&rd:1/%x;y";

// A login of the test's own on a shared server, dropped when the test ends.
class ScopedLogin {
 public:
  ScopedLogin(Db& admin, const std::string& create, std::vector<std::string> drop)
      : admin_(admin), drop_(std::move(drop)) {
    admin_.Exec(create);
  }
  ~ScopedLogin() {
    try {
      for (const std::string& statement : drop_) admin_.Exec(statement);
    } catch (...) {
      // A login left behind carries only a throwaway password.
    }
  }
  ScopedLogin(const ScopedLogin&) = delete;
  ScopedLogin& operator=(const ScopedLogin&) = delete;

 private:
  Db& admin_;
  std::vector<std::string> drop_;
};

class SemicolonPasswordTest : public E2ETest {
 protected:
  void TearDown() override { ::unsetenv("TARLIC_TEST_SEMI"); }

  // Connects with `connect` (the password written as %PW%), records who it is, and gives the
  // run's outcome; the log and the console never hold the password.
  RunResult ConnectAs(const std::string& connect, const std::string& whoAmI) {
    ::setenv("TARLIC_TEST_SEMI", kPassword, 1);
    const RunResult run = Run("Echo on;\nDefineEnv PW=TARLIC_TEST_SEMI;\nConnect1 \"" + connect +
                              "\";\nExecute1 \"insert into WHO values (" + whoAmI + ")\";\n");
    for (const char* part : {"pa;ss", "w&rd", ":1/%x", "ss w"}) {
      EXPECT_EQ(LowerCase(run.log).find(part), std::string::npos) << part << "\n" << run.log;
      EXPECT_EQ(LowerCase(run.out).find(part), std::string::npos) << part << "\n" << run.out;
    }
    return run;
  }

  // A database of the test on `backend`'s server with the table WHO that the runs fill;
  // `database` gets its name.
  std::unique_ptr<Db> WhoDatabase(const std::string& backend, std::string& database) {
    auto admin = Open(BackendNamed(backend), "semi", true);
    database = BackendNamed(backend).Params(dir_, "semi").database;
    admin->Exec("create table WHO (NAME varchar(80))");
    return admin;
  }

  static std::string Login() { return "tarlic_semi_" + std::to_string(::getpid()); }
};

TEST_F(SemicolonPasswordTest, PostgresTakesItThroughDbxAndOdbcBraces) {
  PgServer pg;
  TARLIC_PG_SERVER_FROM_ENV(pg);
  std::string database;
  auto admin = WhoDatabase("Postgres", database);
  ScopedLogin login(*admin, "create role " + Login() + " login password '" + kPassword + "'",
                    {"drop owned by " + Login(), "drop role " + Login()});
  admin->Exec("grant insert on WHO to " + Login());
  const std::string at = pg.host + ":" + std::to_string(pg.port);

  RunResult run =
      ConnectAs("dbx:PostgreSQL://" + Login() + ":%PW%@" + at + "/" + database, "current_user");
  EXPECT_EQ(run.exitCode, 0) << run.log << run.out;
  if (const char* driver = std::getenv("TARLIC_ODBC_PG_DRIVER")) {
    run = ConnectAs("zdbc:odbc:Driver={" + std::string(driver) + "};Server=" + pg.host +
                        ";Port=" + std::to_string(pg.port) + ";Database=" + database +
                        ";UID=" + Login() + ";PWD={%PW%}",
                    "current_user");
    EXPECT_EQ(run.exitCode, 0) << run.log << run.out;
  }
  run = ConnectAs("zdbc:postgresql://" + at + "/" + database + "?UID=" + Login() + ";PWD=%PW%",
                  "current_user");
  EXPECT_EQ(run.exitCode, 1) << run.log << run.out;
  EXPECT_NE(run.log.find("password authentication failed"), std::string::npos) << run.log;

  const size_t landed = std::getenv("TARLIC_ODBC_PG_DRIVER") ? 2 : 1;
  EXPECT_EQ(admin->Query("select NAME from WHO"), std::vector<Row>(landed, Row{Text(Login())}));
}

TEST_F(SemicolonPasswordTest, MariadbTakesItThroughDbx) {
  MyServer my;
  TARLIC_MY_SERVER_FROM_ENV(my);
  std::string database;
  auto admin = WhoDatabase("Mariadb", database);
  const std::string user = "'" + Login() + "'@'%'";
  ScopedLogin login(*admin, "create user " + user + " identified by '" + kPassword + "'",
                    {"drop user if exists " + user});
  admin->Exec("grant insert on `" + database + "`.WHO to " + user);
  const std::string at = my.host + ":" + std::to_string(my.port);

  RunResult run = ConnectAs("dbx:MySQL://" + Login() + ":%PW%@" + at + "/" + database,
                            "substring_index(current_user(), '@', 1)");
  EXPECT_EQ(run.exitCode, 0) << run.log << run.out;
  run = ConnectAs("zdbc:mysql://" + at + "/" + database + "?UID=" + Login() + ";PWD=%PW%",
                  "substring_index(current_user(), '@', 1)");
  EXPECT_EQ(run.exitCode, 1) << run.log << run.out;

  EXPECT_EQ(admin->Query("select NAME from WHO"), std::vector<Row>{Row{Text(Login())}});
}

}  // namespace
}  // namespace tarlic::test
