// ExecuteFile and SelectFile through the executable, on files that cannot run: each fails
// with the file (and line) named, and a file that cannot be cut to its end runs nothing.
#include <algorithm>
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class SqlFile : public E2ETest {
 protected:
  void SetUp() override { Open(Sqlite(), "q", true)->Exec("create table T (ID integer)"); }
  std::string Connect() const { return "Connect1 \"" + Url(Sqlite(), "q") + "\";\n"; }
  int64_t Rows() { return Open(Sqlite(), "q")->Count("T"); }
};

TEST_F(SqlFile, FailsNamingTheFileAndRunsNothingOfAFileThatCannotBeCut) {
  const struct {
    const char* keyword;
    const char* name;
    const char* file;     // none: no such file
    const char* message;  // a line of the log
  } cases[] = {
      {"ExecuteFile1", "open.sql", "insert into T values (1);\nselect 'never closed;\n",
       "open.sql:2: the quoted text that opens here is not closed"},
      {"ExecuteFile1", "missing.sql", nullptr, "File not found: missing.sql"},
      {"SelectFile1", "two.sql", "insert into T values (1);\n\nselect * from T;",
       "two.sql:3: SelectFile takes a file of one query, and another statement begins here"},
      {"SelectFile1", "none.sql", "-- nothing; here\n", "none.sql: the file holds no query"},
      {"SelectFile1", "bad.sql", "\n-- the query\nselect * from NoSuchTable",
       "bad.sql:3: no such table: NoSuchTable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file) WriteFileBytes(Path(c.name), c.file);
    const RunResult run = Run(Connect() + c.keyword + " " + c.name + ";\n");
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), c.message), run.lines.end()) << run.log;
    EXPECT_EQ(Rows(), 0);
  }
}

// A script read from the console has no folder of its own: a relative name is the current
// folder's.
TEST_F(SqlFile, AScriptFromTheConsoleFindsFilesInTheCurrentFolder) {
  WriteFileBytes(Path("rows.sql"), "insert into T values (1);\ninsert into T values (2);\n");
  const RunResult run = RunFromConsole(Connect() + "ExecuteFile1 rows.sql;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Rows(), 2);
}

}  // namespace
}  // namespace tarlic::test
