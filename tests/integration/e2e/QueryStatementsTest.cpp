// Test, Execute and Select through the executable.
#include <algorithm>
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

// Runs short scripts through the executable and judges them by exit code, log lines and the rows
// left in the database. SetUp gives each test a SQLite table T with IDs 1 to 5, and Connect
// supplies the script line that attaches it as connection 1. Tests that check data open the file
// again after the run, so they see what the executable really stored.
class QueryStatements : public E2ETest {
 protected:
  void SetUp() override {
    auto db = Open(Sqlite(), "q", true);
    db->Exec("create table T (ID integer primary key, V integer)");
    // V starts at 0 in each row, so a later count of V = 1 or V = 2 finds only what the script
    // changed, and "select V from T" yields five zeros.
    for (int id = 1; id <= 5; ++id) db->Exec("insert into T values (?, 0)", {Int(id)});
  }
  std::string Connect() const { return "Connect1 \"" + Url(Sqlite(), "q") + "\";\n"; }
};

struct TestCase {
  const char* name;
  const char* sql;
  const char* expression;
  bool passes;
  const char* secondLine;  // the line under the error string, or "" when it stands alone
};

// Inherits the table as well as the parameter, since several cases query T.
class TestStatement : public QueryStatements, public ::testing::WithParamInterface<TestCase> {};

TEST_P(TestStatement, PassesOrFailsWithTheScriptsMessageFirst) {
  const TestCase c = GetParam();
  // The case OneRowZero, for example, becomes: Test1 "select 0" "" "Precondition failed";
  const RunResult run = Run(Connect() + "Test1 \"" + c.sql + "\" \"" + c.expression +
                            "\" \"Precondition failed\";\n");
  if (c.passes) {
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.log.find("Precondition failed"), std::string::npos) << run.log;
    return;
  }
  EXPECT_EQ(run.exitCode, 1) << run.log;
  const std::vector<std::string> lines = LogLines(run.log);
  // Matches a whole line, so the script's message must stand on a line of its own with any detail
  // below it.
  auto at = std::find(lines.begin(), lines.end(), "Precondition failed");
  ASSERT_NE(at, lines.end()) << run.log;
  // Guards the dereference of the following line in both branches below.
  ASSERT_NE(at + 1, lines.end());
  // An empty text would be found in any line, so a message that stands alone needs its own check:
  // the next line must be blank.
  if (std::string(c.secondLine).empty()) {
    EXPECT_EQ(*(at + 1), "") << "the error string is the whole message";
  } else {
    EXPECT_NE((at + 1)->find(c.secondLine), std::string::npos) << run.log;
  }
}

// Together the cases pin the rule: a single row with a single column is judged by its value, so 0
// and null fail, while any other shape passes once it has a row. That is why "select 0" fails but
// "select 0, 0" and five rows of zero pass.
INSTANTIATE_TEST_SUITE_P(
    Rules, TestStatement,
    ::testing::Values(
        TestCase{"OneRowOne", "select 1", "", true, ""},
        TestCase{"OneRowZero", "select 0", "", false, ""},
        TestCase{"OneRowNull", "select null", "", false, ""},
        TestCase{"NoRowOneColumn", "select V from T where ID = 99", "", false, ""},
        TestCase{"OneRowTwoColumns", "select 0, 0", "", true, ""},
        TestCase{"NoRowTwoColumns", "select ID, V from T where ID = 99", "", false, ""},
        TestCase{"FiveRowsOfZero", "select V from T", "", true, ""},
        TestCase{"SyntaxError", "selec 1", "", false, "syntax error"},
        TestCase{"ExpressionGiven", "select 1", "V > 0", false, "Выражения не поддерживаются"},
        TestCase{"NotANumber", "select 'abc'", "", false, "abc"}),
    [](const ::testing::TestParamInfo<TestCase>& info) { return std::string(info.param.name); });

// BreakOnError off lets the script reach Test2 after Connect2 has failed; the run still has to end
// with exit code 1.
TEST_F(QueryStatements, TestOnAConnectionThatFailedToOpenNamesTheScriptsMessageFirst) {
  // Connect2 fails (no such file), so slot 2 exists without a connection: the query cannot
  // run at all.
  const RunResult run =
      Run(Connect() + "BreakOnError off;\nConnect2 \"" + Url(Sqlite(), "missing") +
          "\";\nTest2 \"select 1\" \"\" \"No DB2\";\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(HasLines(LogLines(run.log), {"No DB2", "Невозможно выполнить запрос"})) << run.log;
}

TEST_F(QueryStatements, ExecuteReportsRowsAffected) {
  const RunResult run = Run(Connect() +
                            "Execute1 \"update T set V = 1 where ID <= 3\";\n"
                            "Execute1 \"update T set V = 1 where ID = 99\";\n"
                            "Execute1 \"insert into T values (6, 6)\";\n"
                            "Select1 \"select * from T\";\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  // One value per Execute in script order: IDs 1 to 3 updated, no row with ID 99, one row
  // inserted. An update that touches nothing is still a success, hence three success lines below.
  EXPECT_EQ(ReportValues(run.log, "Rows Affected "), (std::vector<std::string>{"3", "0", "1"}));
  const std::vector<std::string> lines = LogLines(run.log);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SQL executed successfully"), 3);
  EXPECT_EQ(run.log.find("select * from T"), std::string::npos) << "Select writes nothing";
  // The inserted row has V = 6, so only the three updated rows count.
  EXPECT_EQ(Open(Sqlite(), "q")->Count("T where V = 1"), 3);
}

TEST_F(QueryStatements, ExecuteOnFirebirdReportsRowsAffected) {
  {
    // The same stem as the SQLite file from SetUp, but a separate Firebird database; the block
    // closes this connection before the executable attaches.
    auto db = Open(Firebird(), "q", true);
    db->Exec("create table T (ID integer not null primary key, V integer)");
    for (int id = 1; id <= 5; ++id) db->Exec("insert into T values (?, 0)", {Int(id)});
  }
  // Uses the form of Connect with path, user and password as separate words, so the executable has
  // to compose the URL itself.
  const RunResult run = Run("Connect2 " + Path("q.fdb") + " SYSDBA " + Password() +
                            ";\n"
                            "Execute2 \"update T set V = 1 where ID <= 3\";\n"
                            "Execute2 \"delete from T where ID = 99\";\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReportValues(run.log, "Rows Affected "), (std::vector<std::string>{"3", "0"}));
  EXPECT_NE(run.log.find("Connected successfully"), std::string::npos) << run.log;
  // The composed URL is logged with the password masked.
  EXPECT_NE(run.log.find("Use connection: zdbc:interbase-6:///" + Path("q.fdb")), std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find(Password()), std::string::npos) << run.log;
  EXPECT_EQ(run.out.find(Password()), std::string::npos) << run.out;
}

TEST_F(QueryStatements, ExecuteWithResultOffWritesNothing) {
  // Result off comes before the connect, so the connection's own success line is silenced as well.
  const RunResult run = Run("Result off;\n" + Connect() + "Execute1 \"update T set V = 2\";\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.log.find("Rows Affected"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Connected successfully"), std::string::npos) << run.log;
  // Silence must not mean that nothing ran: all five rows carry the new value.
  EXPECT_EQ(Open(Sqlite(), "q")->Count("T where V = 2"), 5);
}

TEST_F(QueryStatements, ARejectedStatementLogsTheServersMessageAndNothingElse) {
  const RunResult run = Run(Connect() + "Execute1 \"update NOPE set V = 1\";\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.log.find("no such table: NOPE"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("SQL executed successfully"), std::string::npos) << run.log;
}

}  // namespace
}  // namespace tarlic::test
