// Files of SQL run through the real tarlic executable on every backend, written as the
// server's own client takes them: quoted names, comments that hold ";" and quotes, and a
// trigger whose body holds ";" (dollar quoting, DELIMITER, SET TERM, BEGIN ... END). The
// files lie beside a script in a folder of its own, the run starts in another one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class ExecuteFile : public BackendE2ETest {
 protected:
  const Backend& B() const { return *GetParam(); }
  bool Mysql() const { return B().Kind() == skMySQL; }
  // Names in the server's quotes: MySQL reads "..." as a string.
  std::string Q(std::string_view name) const {
    const char quote = Mysql() ? '`' : '"';
    return std::string(1, quote) + std::string(name) + quote;
  }

  // The trigger that writes two rows of "Audit" for every new customer, in the way the
  // server's client reads a body full of ";".
  std::string Trigger() const {
    switch (B().Kind()) {
      case skPostgreSQL:
        return "create function \"customer_added\"() returns trigger language plpgsql as "
               "$body$\n"
               "begin\n"
               "  insert into \"Audit\" values ('added; ' || new.\"FirstName\");\n"
               "  insert into \"Audit\" values ($$second$$);\n"
               "  return new;\n"
               "end\n"
               "$body$;\n"
               "create trigger \"CustomerAdded\" after insert on \"Customer\"\n"
               "  for each row execute function \"customer_added\"();\n";
      case skMySQL:
        return "# mysql's own comment; with 'a quote\n"
               "DELIMITER //\n"
               "create trigger `CustomerAdded` after insert on `Customer` for each row\n"
               "begin\n"
               "  insert into `Audit` values (concat('added; ', new.`FirstName`));\n"
               "  insert into `Audit` values ('second');\n"
               "end //\n"
               "DELIMITER ;\n";
      case skInterbase:
        return "set term ^ ;\n"
               "create trigger \"CustomerAdded\" for \"Customer\" after insert as\n"
               "begin\n"
               "  insert into \"Audit\" values ('added; ' || new.\"FirstName\");\n"
               "  insert into \"Audit\" values ('second');\n"
               "end^\n"
               "set term ; ^\n";
      default:
        return "create trigger \"CustomerAdded\" after insert on \"Customer\"\n"
               "begin\n"
               "  insert into \"Audit\" values ('added; ' || new.\"FirstName\");\n"
               "  insert into \"Audit\" values (case when new.\"Id\" > 0 then 'second' else 'none' "
               "end);\n"
               "end;\n";
    }
  }

  // Writes `name` into the script's folder.
  void WriteSql(std::string_view name, const std::string& text) {
    WriteFileBytes(dir_.File("sql/" + std::string(name)), text);
  }
  // Runs the script from the test's folder while it lies in sql/, beside its files.
  RunResult RunInFolder(const std::string& script) {
    std::filesystem::create_directories(dir_.File("sql"));
    return RunScriptIn(TARLIC_BINARY, dir_, script, "sql/script.tls");
  }
  size_t Count(const RunResult& run, std::string_view text) {
    size_t n = 0;
    for (size_t at = run.log.find(text); at != std::string::npos; at = run.log.find(text, at + 1))
      ++n;
    return n;
  }
};

TEST_P(ExecuteFile, RunsEveryStatementAsTheServersClientCutsThem) {
  Open(B(), "db", true);
  std::filesystem::create_directories(dir_.File("sql"));
  WriteSql("schema.sql",
           "-- the customers; \"quoted\" and 'quoted' words in a comment\n"
           "create table " +
               Q("Customer") + " (" + Q("Id") + " integer not null primary key, " + Q("FirstName") +
               " varchar(40));\n"
               "/* a comment of two lines; it's\n"
               "   \"here\" */ create table " +
               Q("Audit") + " (" + Q("Note") + " varchar(80));\n" + Trigger() + "insert into " +
               Q("Customer") + " values (1, 'O''Hara; -- kept');\n" + "insert into " +
               Q("Customer") + " values (2, 'Ann') -- the last\n");
  WriteSql("customers.sql", "-- by \"Id\"\nselect " + Q("Id") + ", " + Q("FirstName") + " from " +
                                Q("Customer") + " order by " + Q("Id") + ";\n");
  auto dest = Open(Sqlite(), "dst", true);
  dest->Exec("create table T (\"Id\" integer primary key, \"FirstName\" varchar(40))");
  dest.reset();

  const RunResult run =
      RunInFolder("Connect1 \"" + Url(B(), "db") + "\";\nConnect2 \"" + Url(Sqlite(), "dst") +
                  "\";\n"
                  "ExecuteFile1 schema.sql;\n"
                  "SelectFile1 \"customers.sql\";\n"
                  "BatchMove1 T \"\" batAppend;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const size_t statements = B().Kind() == skPostgreSQL ? 6 : 5;
  EXPECT_EQ(Count(run, "SQL executed successfully"), statements) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"2"}) << run.log;

  auto db = Open(B(), "db");
  EXPECT_EQ(db->Query("select " + Q("Note") + " from " + Q("Audit") + " order by " + Q("Note")),
            (std::vector<Row>{{Text("added; Ann")},
                              {Text("added; O'Hara; -- kept")},
                              {Text("second")},
                              {Text("second")}}));
  db.reset();
  EXPECT_EQ(Open(Sqlite(), "dst")->Query("select \"Id\", \"FirstName\" from T order by 1"),
            (std::vector<Row>{{Int(1), Text("O'Hara; -- kept")}, {Int(2), Text("Ann")}}));
}

TEST_P(ExecuteFile, StopsAtTheFirstFailureNamingTheFileAndLine) {
  Open(B(), "db", true);
  std::filesystem::create_directories(dir_.File("sql"));
  WriteSql("broken.sql", "create table " + Q("T1") + " (" + Q("A") +
                             " integer);\n"
                             "insert into " +
                             Q("T1") +
                             " values (1);\n"
                             "\n"
                             "-- the next one fails\n"
                             "insert into " +
                             Q("NoSuchTable") +
                             " values (1);\n"
                             "insert into " +
                             Q("T1") + " values (2);\n");
  const RunResult run = RunInFolder("Connect1 \"" + Url(B(), "db") +
                                    "\";\n"
                                    "ExecuteFile1 broken.sql;\n"
                                    "Execute1 \"insert into " +
                                    Q("T1") + " values (3)\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(Count(run, "SQL executed successfully"), 2u) << run.log;
  EXPECT_NE(run.log.find("sql/broken.sql:5: "), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("NoSuchTable"), std::string::npos) << run.log;
  EXPECT_EQ(Open(B(), "db")->Query("select " + Q("A") + " from " + Q("T1")),
            std::vector<Row>{{Int(1)}});
}

// Where the server's own interface takes a text of several statements, Execute runs them;
// elsewhere it says what runs them instead.
TEST_P(ExecuteFile, ExecuteWithSeveralStatementsRunsThemOrNamesExecuteFile) {
  // Plain names: a script's quoted argument cannot hold the quotes of a name.
  Open(B(), "db", true)->Exec("create table T1 (A integer)");
  const RunResult run =
      Run("Connect1 \"" + Url(B(), "db") +
          "\";\nExecute1 \"insert into T1 values (1);\n insert into T1 values (2)\";\n");
  const bool several = B().Kind() == skSQLite || B().Kind() == skMySQL;
  // psqlODBC sends a text without parameters by the simple query protocol, which takes
  // several statements: the text goes to it whole, as it always has.
  const bool driverTakesThem = B().DriverName() == "odbc" && B().Kind() == skPostgreSQL;
  if (several) {
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Count(run, "Rows Affected 1"), 2u) << run.log;
    EXPECT_EQ(Open(B(), "db")->Count("T1"), 2);
  } else if (driverTakesThem) {
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Open(B(), "db")->Count("T1"), 2);
  } else {
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find("Execute1 takes one statement on this server, and the text holds 2; "
                           "ExecuteFile1 runs a file of statements one by one"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(Open(B(), "db")->Count("T1"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ExecuteFile, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
