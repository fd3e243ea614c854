// DefineEnv and DefineFile through the real executable: the value arrives exactly where the
// script uses it, and neither the log (with Echo on, in a connect text, in an error) nor the
// console ever shows it; a secret file that others may read is refused.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "E2EFixture.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

// "%et%" would be a macro reference, "%%" one "%", if the value were read as script text.
constexpr const char* kSecret = "s3cr%et%%x value";

class SecretMacroTest : public E2ETest {
 protected:
  void SetUp() override {
    auto db = Open(Sqlite(), "s", true);
    db->Exec("create table K (V varchar(40))");
  }
  void TearDown() override { ::unsetenv("TARLIC_TEST_SECRET"); }

  void WriteSecretFile(const std::string& name, mode_t mode) {
    std::ofstream(Path(name)) << kSecret << "\n";
    ASSERT_EQ(::chmod(Path(name).c_str(), mode), 0);
  }

  // Takes the secret with `define`, uses it in a connect text, in a statement and in an
  // error, with Echo on.
  RunResult RunWith(const std::string& define) {
    return Run("Echo on;\n" + define + "\nConnect1 \"" + Url(Sqlite(), "s") +
               "\";\nConnect2 \"zdbc:firebird-3.0:///" + Path("f.fdb") +
               "?UID=SYSDBA;PWD=%PW%;create=true\";\n"
               "Execute1 \"insert into K values ('%PW%')\";\n"
               "Execute1 \"select * from NOTHERE where V = '%PW%'\";\n");
  }
};

TEST_F(SecretMacroTest, TheValueArrivesExactlyAndNeverShows) {
  ::setenv("TARLIC_TEST_SECRET", kSecret, 1);
  WriteSecretFile("pw", 0600);
  for (const std::string& define : std::vector<std::string>{
           "DefineEnv PW=TARLIC_TEST_SECRET;", "DefineFile \"PW=" + Path("pw") + "\";"}) {
    SCOPED_TRACE(define);
    Open(Sqlite(), "s")->Exec("delete from K");
    const RunResult run = RunWith(define);
    // The missing table fails its statement, as it would with any value.
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find("NOTHERE"), std::string::npos) << run.log;
    EXPECT_EQ(Open(Sqlite(), "s")->Query("select V from K"), (std::vector<Row>{{Text(kSecret)}}));
    EXPECT_EQ(run.log.find("s3cr"), std::string::npos) << run.log;
    EXPECT_EQ(run.out.find("s3cr"), std::string::npos) << run.out;
    EXPECT_NE(run.log.find("values ('********')"), std::string::npos) << run.log;
  }
}

// A secret of two letters is masked where it stands alone, not inside every word.
TEST_F(SecretMacroTest, AShortSecretLeavesTheWordsThatHoldIt) {
  ::setenv("TARLIC_TEST_SECRET", "ed", 1);
  const RunResult run =
      Run("Echo on;\nDefineEnv PW=TARLIC_TEST_SECRET;\nConnect1 \"" + Url(Sqlite(), "s") +
          "\";\nExecute1 \"insert into K values ('%PW%')\";\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Open(Sqlite(), "s")->Query("select V from K"), (std::vector<Row>{{Text("ed")}}));
  EXPECT_NE(run.log.find("values ('********')"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("SQL executed successfully"), std::string::npos) << run.log;
  EXPECT_NE(run.out.find("Work completed successfully"), std::string::npos) << run.out;
}

TEST_F(SecretMacroTest, ASecretThatCannotBeTakenFailsItsStatement) {
  WriteSecretFile("open", 0644);
  WriteSecretFile("group", 0640);
  const struct {
    std::string define;
    std::string message;
  } cases[] = {
      {"DefineFile \"PW=" + Path("open") + "\";",
       "Secret file \"" + Path("open") +
           "\" may be read or written by others than its owner (mode 0644)"},
      {"DefineFile \"PW=" + Path("group") + "\";", "(mode 0640)"},
      {"DefineFile \"PW=" + Path("none") + "\";", "Secret file \"" + Path("none") + "\": No such"},
      {"DefineEnv PW=TARLIC_TEST_SECRET;",
       "Environment variable \"TARLIC_TEST_SECRET\" is not set"},
      {"DefineEnv PW;", "\"=\" expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.define);
    const RunResult run =
        Run("BreakOnError on;\n" + c.define + "\nConnect1 \"" + Url(Sqlite(), "s") +
            "\";\nExecute1 \"insert into K values ('x')\";\n");
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("s3cr"), std::string::npos) << run.log;
    EXPECT_EQ(Open(Sqlite(), "s")->Count("K"), 0);
  }
}

// A double quote would end the token that holds the value and a line break is no part of
// a password: the statement that takes such a value fails, naming the macro and where the
// value came from, never the value; the connect that follows gets no part of it either.
TEST_F(SecretMacroTest, AValueNoTokenCanHoldFailsNamingTheMacro) {
  const auto writeFile = [&](const std::string& name, const std::string& content) {
    std::ofstream(Path(name), std::ios::binary) << content;
    ASSERT_EQ(::chmod(Path(name).c_str(), 0600), 0);
  };
  writeFile("quote", "Quo\"tePw9\n");
  writeFile("lines", "LinePw9\nLinePw9b\n");
  const struct {
    const char* env;  // the variable's value, or nullptr for the file
    std::string define;
    std::string message;
  } cases[] = {
      {"Quo\"tePw9", "DefineEnv PW=TARLIC_TEST_SECRET;",
       "The value of macro \"PW\" (environment variable \"TARLIC_TEST_SECRET\") holds a double "
       "quote, which no script token can hold"},
      {"LinePw9\nLinePw9b", "DefineEnv PW=TARLIC_TEST_SECRET;",
       "The value of macro \"PW\" (environment variable \"TARLIC_TEST_SECRET\") holds a line "
       "break, which no script token can hold"},
      {"LinePw9\rLinePw9b", "DefineEnv PW=TARLIC_TEST_SECRET;", "holds a line break"},
      {nullptr, "DefineFile \"PW=" + Path("quote") + "\";",
       "The value of macro \"PW\" (secret file \"" + Path("quote") + "\") holds a double quote"},
      {nullptr, "DefineFile \"PW=" + Path("lines") + "\";",
       "The value of macro \"PW\" (secret file \"" + Path("lines") + "\") holds a line break"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.define);
    if (c.env) ::setenv("TARLIC_TEST_SECRET", c.env, 1);
    const RunResult run =
        Run("Echo on;\nBreakOnError off;\n" + c.define + "\nConnect2 \"zdbc:firebird-3.0:///" +
            Path("f.fdb") + "?UID=SYSDBA;PWD=%PW%;create=true\";\n");
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    for (const char* part : {"tepw9", "linepw9"}) {
      EXPECT_EQ(LowerCase(run.log).find(part), std::string::npos) << part << "\n" << run.log;
      EXPECT_EQ(LowerCase(run.out).find(part), std::string::npos) << part << "\n" << run.out;
    }
  }
}

}  // namespace
}  // namespace tarlic::test
