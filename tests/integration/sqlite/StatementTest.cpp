// SQLite's own side of statements: rows affected beside its triggers, cursors and what they
// report of their columns and placeholders.
#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

// A trigger's own writes are not the statement's rows.
TEST_F(SqliteTest, RowsAffectedLeaveOutWhatTriggersWrite) {
  exec("CREATE TABLE t (id INTEGER, v TEXT)");
  exec("CREATE TABLE log (n INTEGER)");
  exec("CREATE TRIGGER tr AFTER UPDATE ON t BEGIN INSERT INTO log VALUES (1); END");
  exec("INSERT INTO t VALUES (1, 'v'), (2, 'v'), (3, 'v')");
  // Ids 2 and 3 match. The trigger fires once for each updated row, so four rows are written in
  // all, of which only the two in t count.
  EXPECT_EQ(exec("UPDATE t SET v = ? WHERE id > ?", {Text("w"), Int(1)}), 2);
  // Shows that the trigger did run; without this the count above would prove nothing.
  EXPECT_EQ(scalar("SELECT count(*) FROM log").asInt(), 2);
}

// A query's parameter is copied when bound: changing the caller's value while the cursor
// is open must not change what the cursor compares with.
TEST_F(SqliteTest, AnOpenCursorKeepsItsOwnCopyOfTheValues) {
  exec("CREATE TABLE t (name TEXT)");
  exec("INSERT INTO t VALUES ('a'), ('b'), ('a'), ('b'), ('a')");
  auto select = db->createStatement();
  select->prepare("SELECT name FROM t WHERE name = ?");
  Row params{Text("a")};
  select->execute(params);
  // Changed after execute and before the first fetch, while most of the table is still to be
  // compared with the parameter.
  params[0].setText("b");
  Row row(1);
  int count = 0;
  while (select->fetch(row)) {
    EXPECT_EQ(row[0].asText(), "a");
    ++count;
  }
  // The table holds three 'a' and two 'b', so a cursor that followed the change would give other
  // names or another count.
  EXPECT_EQ(count, 3);
}

// The move reads a source while it writes a destination; when both are the same file the
// reader's lock must go as soon as its cursor is done or closed.
TEST_F(SqliteTest, AClosedCursorReleasesItsReadLock) {
  exec("CREATE TABLE t (v INTEGER)");
  exec("INSERT INTO t VALUES (1), (2)");
  // A timeout of 0 makes a blocked write fail at once, so the test does not wait.
  auto writer = open({{"busy_timeout", "0"}});
  auto select = db->createStatement();
  select->prepare("SELECT v FROM t");
  Row row(1);

  select->execute(Row{});
  ASSERT_TRUE(select->fetch(row));
  // One of two rows has been read, so the cursor is still open and its read lock keeps the other
  // connection from writing.
  EXPECT_THROW(exec("INSERT INTO t VALUES (3)", {}, writer.get()), DatabaseError);
  // Closing with a row unread gives up the lock but keeps the statement prepared: it is executed
  // again below without another prepare.
  select->closeCursor();
  EXPECT_EQ(exec("INSERT INTO t VALUES (3)", {}, writer.get()), 1);

  select->execute(Row{});
  // Here the cursor is read to its end and not closed by hand; the last fetch, which returns
  // false, has to release the lock.
  while (select->fetch(row)) {
  }
  EXPECT_EQ(exec("INSERT INTO t VALUES (4)", {}, writer.get()), 1);
}

TEST_F(SqliteTest, ColumnsDescribeDeclaredTypesAndExpressions) {
  exec(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, code CHAR(3) NOT NULL, name VARCHAR(40), "
      "price NUMERIC(18,4), amount DECIMAL(9), note TEXT, data BLOB, flag BOOLEAN, ts DATETIME)");
  exec("INSERT INTO t VALUES (1, 'abc', 'n', 1.5, 2, 'x', x'00', 1, '2024-01-01 00:00:00')");
  auto select = db->createStatement();
  // count(*) and max(price) make this an aggregate query of one row; SQLite allows the plain
  // columns beside them.
  select->prepare(
      "SELECT id, code, name AS alias, price, amount, note, data, flag, ts, count(*) AS n, "
      "'lit' AS s, 1.5 AS r, NULL AS z, max(price) AS mp FROM t");
  // For text, size is the declared length and dataSize allows four bytes a character: VARCHAR(40)
  // gives 40 and 160. For decimals, size is the scale and precision the number of digits:
  // NUMERIC(18,4) gives 4 and 18. Only the column declared NOT NULL is not nullable; the primary
  // key id is reported as nullable. An alias is still its column and can be written, while
  // expressions are read-only. max(price) has no declared type, so it takes Float from the stored
  // 1.5, and a NULL expression ends up as Text.
  struct Expected {
    const char* name;
    DataType type;
    int32_t size, precision, dataSize;
    bool nullable, readOnly;
  } expected[] = {
      {"id", DataType::Integer, 0, 0, 8, true, false},
      {"code", DataType::Text, 3, 0, 12, false, false},
      {"alias", DataType::Text, 40, 0, 160, true, false},
      {"price", DataType::Decimal, 4, 18, 16, true, false},
      {"amount", DataType::Decimal, 0, 9, 16, true, false},
      {"note", DataType::Text, 0, 0, 0, true, false},
      {"data", DataType::Binary, 0, 0, 0, true, false},
      {"flag", DataType::Boolean, 0, 0, 1, true, false},
      {"ts", DataType::Timestamp, 0, 0, 8, true, false},
      // Expressions: typed by the first row's values once executed.
      {"n", DataType::Integer, 0, 0, 8, true, true},
      {"s", DataType::Text, 0, 0, 0, true, true},
      {"r", DataType::Float, 0, 0, 8, true, true},
      {"z", DataType::Text, 0, 0, 0, true, true},
      {"mp", DataType::Float, 0, 0, 8, true, true},
  };
  // The columns are known after prepare alone. A wrong count stops the test here, before the loop
  // indexes by position.
  ASSERT_EQ(select->columns().size(), std::size(expected));
  EXPECT_EQ(select->columns()[9].type, DataType::Unknown);  // not known before execute
  select->execute(Row{});
  for (size_t i = 0; i < std::size(expected); ++i) {
    const driver::ColumnInfo& c = select->columns()[i];
    const Expected& e = expected[i];
    EXPECT_EQ(c.name, e.name);
    EXPECT_EQ(c.type, e.type) << e.name;
    EXPECT_EQ(c.size, e.size) << e.name;
    EXPECT_EQ(c.precision, e.precision) << e.name;
    EXPECT_EQ(c.dataSize, e.dataSize) << e.name;
    EXPECT_EQ(c.nullable, e.nullable) << e.name;
    EXPECT_EQ(c.readOnly, e.readOnly) << e.name;
  }
}

// An empty name with Unknown marks a placeholder that must stay untyped; its name is not compared.
struct Placeholders {
  const char* sql;
  std::vector<std::pair<const char*, DataType>> params;  // name, type
};

// Which column each placeholder stands for, in the statement forms the mover builds and
// in hand-written ones; anything not plainly a column's value stays untyped.
TEST_F(SqliteTest, PlaceholdersTakeTheTypeOfTheirColumn) {
  exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20), PRICE NUMERIC(18,4), DAY DATE)");
  exec("CREATE TABLE U (ID INTEGER, NOTE TEXT)");
  // A second schema, for the case that writes its table as aux.A.
  exec("ATTACH ':memory:' AS aux");
  exec("CREATE TABLE aux.A (K DATE)");
  // Without a column list the table's own order counts, and with several VALUES groups the list
  // starts again: the third ? of the PRICE, DAY insert is PRICE. A named parameter is listed once
  // however often it occurs; :ID used for both ID and PRICE has two types and stays untyped. So
  // does a ? inside an expression such as ? + 1 or upper(?), in a subquery or in a SELECT. A ?
  // within a string or a comment is no placeholder.
  const Placeholders cases[] = {
      {"insert into T\r\n(ID,NAME)\r\nvalues\r\n(?,?)",
       {{"ID", DataType::Integer}, {"NAME", DataType::Text}}},
      {"INSERT INTO T VALUES (?, ?, ?, ?)",
       {{"ID", DataType::Integer},
        {"NAME", DataType::Text},
        {"PRICE", DataType::Decimal},
        {"DAY", DataType::Date}}},
      {"insert or replace into \"T\" (\"PRICE\", [DAY]) values (?, ?), (?, ?)",
       {{"PRICE", DataType::Decimal},
        {"DAY", DataType::Date},
        {"PRICE", DataType::Decimal},
        {"DAY", DataType::Date}}},
      {"INSERT INTO T (ID, NAME) VALUES (? + 1, upper(?))",
       {{"", DataType::Unknown}, {"", DataType::Unknown}}},
      {"update T set\r\nID = ?,\r\nPRICE = ?\r\nwhere (ID = ?) and (DAY = ?)",
       {{"ID", DataType::Integer},
        {"PRICE", DataType::Decimal},
        {"ID", DataType::Integer},
        {"DAY", DataType::Date}}},
      {"delete from T\r\nwhere (ID = ?) and (NAME = 'x = ?')", {{"ID", DataType::Integer}}},
      {"UPDATE T AS x SET NAME = ? WHERE x.DAY = ? AND ? = PRICE",
       {{"NAME", DataType::Text}, {"DAY", DataType::Date}, {"PRICE", DataType::Decimal}}},
      {"UPDATE T SET NAME = (SELECT NOTE FROM U WHERE ID = ?) WHERE ID = ?",
       {{"", DataType::Unknown}, {"ID", DataType::Integer}}},
      {"UPDATE T SET NAME = ? FROM U WHERE U.ID = T.ID AND NOTE = ?",
       {{"NAME", DataType::Text}, {"", DataType::Unknown}}},
      {"update T set\r\nID = :ID,\r\nNAME = :NAME\r\nwhere (ID = :ID)",
       {{"ID", DataType::Integer}, {"NAME", DataType::Text}}},
      {"UPDATE T SET NAME = :NAME WHERE ID = :ID AND PRICE = :ID",
       {{"NAME", DataType::Text}, {"", DataType::Unknown}}},
      {"INSERT INTO T (ID, NAME) SELECT ID, NOTE FROM U WHERE NOTE = ?", {{"", DataType::Unknown}}},
      {"SELECT * FROM T WHERE ID = ?", {{"", DataType::Unknown}}},
      {"insert into aux.A (K) values (?)", {{"K", DataType::Date}}},
      {"INSERT INTO T (ID) VALUES (?) /* , NAME = ? */ -- DAY = ?\n", {{"ID", DataType::Integer}}},
  };
  for (const Placeholders& c : cases) {
    auto stmt = db->createStatement();
    // Prepare is enough to describe the parameters; nothing is executed, so the tables stay empty.
    stmt->prepare(c.sql);
    // Stops the test on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(stmt->params().size(), c.params.size()) << c.sql;
    for (size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(stmt->params()[i].type, c.params[i].second) << c.sql << " #" << i + 1;
      if (c.params[i].second != DataType::Unknown) {
        EXPECT_EQ(stmt->params()[i].name, c.params[i].first) << c.sql << " #" << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace tarlic::test
