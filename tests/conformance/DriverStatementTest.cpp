// Prepare once, execute many times: rows affected, values that change width, length and
// nullness from row to row, a query run again with new values, and the wrong number of
// values refused.
#include <string>

#include "DriverFixture.h"

namespace tarlic::test {
namespace {

class DriverStatementTest : public DriverTest {};

TEST_P(DriverStatementTest, RowsAffectedCountTheStatementsOwnRows) {
  exec("CREATE TABLE T (ID INTEGER, V VARCHAR(5))");
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO T VALUES (?, ?)");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(insert->execute(Row{Int(i), Text("v")}), 1);
  EXPECT_EQ(exec("INSERT INTO T SELECT ID + 10, V FROM T"), 3);
  EXPECT_EQ(exec("UPDATE T SET V = ? WHERE ID > ?", {Text("w"), Int(2)}), 4);
  EXPECT_EQ(exec("UPDATE T SET V = 'y' WHERE ID = 99"), 0);
  EXPECT_EQ(exec("DELETE FROM T WHERE ID = ?", {Int(99)}), 0);
  EXPECT_EQ(exec("DELETE FROM T WHERE ID = 3"), 1);
  // A statement that changes no rows reports 0, not the count of the DML before it.
  EXPECT_EQ(exec("CREATE TABLE U (X INTEGER)"), 0);
  EXPECT_EQ(exec("DELETE FROM T"), 5);
  EXPECT_EQ(exec("DROP TABLE U"), 0);
}

TEST_P(DriverStatementTest, PreparedOnceExecutedManyTimes) {
  exec("CREATE TABLE T (ID INTEGER, S VARCHAR(10), N NUMERIC(9,2), B " + Types().textBlob + ")");
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO T VALUES (?, ?, ?, ?)");
  const std::vector<Row> rows = {
      {Int(1), Text("long value"), Dec("1.25"), Text(std::string(70000, 'x'))},
      {Int(2), Text("s"), Null(), Text("short")},
      {Int(3), Null(), Dec("-3"), Null()},
      {Int(4), Text(""), Dec("0.1"), Text("")},
  };
  db_->startTransaction();
  for (const Row& row : rows) EXPECT_EQ(insert->execute(row), 1);
  db_->commit();
  std::vector<Row> expected = rows;
  expected[2][2] = Dec("-3.00");
  expected[3][2] = Dec("0.10");
  EXPECT_EQ(query("SELECT ID, S, N, B FROM T ORDER BY ID"), expected);
}

TEST_P(DriverStatementTest, APreparedQueryRunsAgainWithNewValues) {
  exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))");
  for (const char* values : {"1, 'a'", "2, 'b'", "3, 'c'"})
    exec(std::string("INSERT INTO T VALUES (") + values + ")");
  auto select = db_->createStatement();
  select->prepare("SELECT NAME FROM T WHERE ID >= ? ORDER BY ID");
  Row row(1);
  EXPECT_EQ(select->execute(Row{Int(2)}), -1);
  ASSERT_TRUE(select->fetch(row));
  EXPECT_EQ(row[0].asText(), "b");
  // Executing again closes the half-read cursor and starts over with the new value.
  EXPECT_EQ(select->execute(Row{Int(3)}), -1);
  ASSERT_TRUE(select->fetch(row));
  EXPECT_EQ(row[0].asText(), "c");
  EXPECT_FALSE(select->fetch(row));
  EXPECT_FALSE(select->cursorOpen());
  EXPECT_FALSE(select->fetch(row));  // after the end it stays at the end
  // No rows: a cursor that is at its end at once.
  EXPECT_EQ(select->execute(Row{Int(4)}), -1);
  EXPECT_TRUE(select->cursorOpen());
  EXPECT_FALSE(select->fetch(row));
  EXPECT_FALSE(select->cursorOpen());
}

TEST_P(DriverStatementTest, TheWrongNumberOfValuesIsRefused) {
  exec("CREATE TABLE T (A INTEGER, B INTEGER)");
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO T VALUES (?, ?)");
  EXPECT_THROW(insert->execute(Row{Int(1)}), Error);
  EXPECT_THROW(insert->execute(Row{Int(1), Int(2), Int(3)}), Error);
  EXPECT_EQ(insert->execute(Row{Int(1), Int(2)}), 1);
  auto unprepared = db_->createStatement();
  EXPECT_THROW(unprepared->execute(Row{}), Error);
  EXPECT_EQ(count("T"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverStatementTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
