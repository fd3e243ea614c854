// Failures carry SQLite's own text and name what failed; none leaves a half-made result.
#include <fstream>
#include <functional>

#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

// Gives the text of the Error that the action throws. An action that throws nothing gives "(no
// error)", which holds none of the texts looked for below, so a failure that does not happen fails
// the check as well. An exception that is not an Error passes through and fails the test by
// itself.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SqliteOpen, AMissingFileIsAnErrorAndIsNotCreated) {
  ScratchDir folder;
  const auto missing = folder.path() / "missing.db";
  std::string message = MessageOf([&] { driver::OpenSqliteConnection(SqliteParams(missing)); });
  EXPECT_TRUE(Contains(message, missing.string())) << message;
  EXPECT_TRUE(Contains(message, "does not exist")) << message;
  // Has to come before the open with create=true, which makes this very file.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // create=true makes it; a wrong flag value is refused rather than guessed.
  EXPECT_NO_THROW(driver::OpenSqliteConnection(SqliteParams(missing, {{"CREATE", "True"}})));
  EXPECT_TRUE(std::filesystem::exists(missing));
  // The file exists by now, so the refusal can only come from the flag's value.
  EXPECT_THROW(driver::OpenSqliteConnection(SqliteParams(missing, {{"create", "sometimes"}})),
               DatabaseError);
}

TEST(SqliteOpen, AFileThatIsNotADatabaseFailsAtConnect) {
  ScratchDir folder;
  const auto file = folder.path() / "notes.txt";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // driver opens the file. SQLite itself reads a file's header only on first use, so failing at
  // connect means that connecting already reads the content.
  std::ofstream(file) << std::string(4096, 'x');
  std::string message = MessageOf([&] { driver::OpenSqliteConnection(SqliteParams(file)); });
  EXPECT_TRUE(Contains(message, "file is not a database")) << message;
  EXPECT_TRUE(Contains(message, file.string())) << message;
}

TEST(SqliteOpen, AnEmptyPathAndABadTimeoutAreRefused) {
  EXPECT_THROW(driver::OpenSqliteConnection(SqliteParams("")), DatabaseError);
  ScratchDir folder;
  EXPECT_THROW(driver::OpenSqliteConnection(SqliteParams(
                   folder.path() / "a.db", {{"create", "1"}, {"busy_timeout", "soon"}})),
               DatabaseError);
}

TEST_F(SqliteTest, TheConnectionReportsItsProtocol) {
  EXPECT_EQ(db->protocol(), "sqlite-3");
}

TEST_F(SqliteTest, RejectedStatementsCarrySqlitesMessage) {
  exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  exec("INSERT INTO t VALUES (1, 'a')");
  struct Case {
    const char* sql;
    Row params;
    const char* expected;
  } cases[] = {
      {"SELECT * FROM nosuch", {}, "no such table: nosuch"},
      {"SELEC 1", {}, "near \"SELEC\": syntax error"},
      {"INSERT INTO t VALUES (?, ?)", {Int(1), Text("b")}, "UNIQUE constraint failed: t.id"},
      {"INSERT INTO t VALUES (?, ?)", {Int(2), Null()}, "NOT NULL constraint failed: t.name"},
      {"SELECT nosuchcolumn FROM t", {}, "no such column: nosuchcolumn"},
  };
  // The first insert collides with the row (1, 'a') above and the second gives NULL to a NOT NULL
  // column; the other three cases fail while SQLite compiles them.
  for (const Case& c : cases) {
    std::string message = MessageOf([&] { exec(c.sql, c.params); });
    EXPECT_TRUE(Contains(message, c.expected)) << c.sql << " gave: " << message;
  }
  // Neither rejected insert left a row: only 'a' is counted.
  EXPECT_EQ(scalar("SELECT count(*) FROM t").asInt(), 1);
}

TEST_F(SqliteTest, ErrorsCarryTheExtendedResultCode) {
  exec("CREATE TABLE t (id INTEGER PRIMARY KEY)");
  exec("INSERT INTO t VALUES (1)");
  try {
    exec("INSERT INTO t VALUES (1)");
    FAIL() << "duplicate key accepted";
  } catch (const DatabaseError& e) {
    // An extended code keeps the primary code in its low byte and the detail above it: 6 * 256 +
    // 19 = 1555. The primary code alone, SQLITE_CONSTRAINT, would be 19.
    EXPECT_EQ(e.code(), 1555);  // SQLITE_CONSTRAINT_PRIMARYKEY
  }
}

// SQLite compiles one statement at a time; running the first of two and dropping the
// second would report success for work never done.
TEST_F(SqliteTest, ASecondStatementInOneTextIsRefused) {
  exec("CREATE TABLE t (v INTEGER)");
  std::string message =
      MessageOf([&] { exec("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"); });
  EXPECT_TRUE(Contains(message, "one statement")) << message;
  // Empty statements in between do not hide the second insert.
  EXPECT_THROW(exec("INSERT INTO t VALUES (1);; ; INSERT INTO t VALUES (2)"), DatabaseError);
  // Still 0, so the first insert of a refused text was not run either.
  EXPECT_EQ(scalar("SELECT count(*) FROM t").asInt(), 0);
  // A trailing semicolon or comment is not a second statement.
  EXPECT_EQ(exec("INSERT INTO t VALUES (1); -- done\n ; /* really */ ;"), 1);
  EXPECT_THROW(exec("  -- nothing\n"), DatabaseError);
}

TEST_F(SqliteTest, ABusyDatabaseFailsAfterTheTimeoutWithSqlitesMessage) {
  exec("CREATE TABLE t (v INTEGER)");
  db->startTransaction();
  // The uncommitted insert holds the file's write lock until the commit below.
  exec("INSERT INTO t VALUES (1)");
  // With a timeout of 0 the second connection gives up at once instead of waiting for the lock.
  auto other = open({{"busy_timeout", "0"}});
  std::string message = MessageOf([&] { exec("INSERT INTO t VALUES (2)", {}, other.get()); });
  EXPECT_TRUE(Contains(message, "database is locked")) << message;
  db->commit();
  // The same insert passes once the lock is gone, so the failure left the second connection
  // usable.
  EXPECT_EQ(exec("INSERT INTO t VALUES (2)", {}, other.get()), 1);
}

}  // namespace
}  // namespace tarlic::test
