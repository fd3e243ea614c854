// Every value type goes in through a prepared INSERT with parameters and comes back
// through a cursor unchanged, with the type its column declares.
#include <cmath>
#include <limits>
#include <random>

#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

// The order of these columns is shared with kColumnNames, the values in AllTypeRows and the list
// of declared types in the round-trip test; a change here has to be made in all of them.
constexpr const char* kCreateAllTypes =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, b BOOLEAN, i BIGINT, f DOUBLE PRECISION, "
    "d18 NUMERIC(18,4), d38 DECIMAL(38,10), dt DATE, tm TIME, ts TIMESTAMP, "
    "s VARCHAR(40), txt TEXT, bl BLOB)";
constexpr const char* kColumnNames[] = {"id", "b",  "i",  "f", "d18", "d38",
                                        "dt", "tm", "ts", "s", "txt", "bl"};

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string TenMegabytes() {
  std::string bytes(10 * 1024 * 1024, '\0');
  std::mt19937 random(42);
  for (size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(random());
  return bytes;  // every other byte stays 0, so a C-string cut would show
}

// The ids rise from row to row because the test reads ORDER BY id and pairs the rows by position.
// The decimals of row 3 fill their columns: 14 + 4 digits for NUMERIC(18,4) and 28 + 10 for
// DECIMAL(38,10). Where a value holds a zero byte its length is given, since a string built from a
// plain literal would end there: "a\0b" would become "a".
std::vector<Row> AllTypeRows() {
  return {
      {Int(1), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
       Null()},
      {Int(2), Bool(false), Int(std::numeric_limits<int64_t>::min()), Dbl(-1.7976931348623157e308),
       Dec("-99999999999999.9999"), Dec("-9999999999999999999999999999.9999999999"), Day(1, 1, 1),
       Clock(0, 0, 0), Stamp(1850, 6, 15, 10, 20, 30, 123456), Text(""), Text(""), Bin("")},
      {Int(3), Bool(true), Int(std::numeric_limits<int64_t>::max()), Dbl(0.1),
       Dec("12345678901234.5678"), Dec("1234567890123456789012345678.9012345678"),
       Day(1899, 12, 31), Clock(23, 59, 59, 999999), Stamp(9999, 12, 31, 23, 59, 59, 999999),
       Text("x"), Text("Привет, 世界 😀"), Bin(std::string(1, '\0'))},
      {Int(4), Bool(true), Int(0), Dbl(5e-324), Dec("-0.0001"), Dec("0.0000000001"),
       Day(2024, 2, 29), Clock(12, 0, 0, 1), Stamp(2000, 1, 1, 0, 0, 0), Text(std::string(40, 'z')),
       Text("line1\r\nline2\ttab 'quote' \"dq\""), Bin(TenMegabytes())},
      {Int(5), Bool(false), Int(-1), Dbl(std::numeric_limits<double>::infinity()), Dec("100"),
       Dec("-1.5"), Day(9999, 12, 31), Clock(0, 0, 0, 1), Stamp(1, 1, 1, 0, 0, 0, 1),
       Text(std::string(1, '\x7f')), Text(std::string("a\0b", 3)), Bin("\xff\xfe")},
  };
}

TEST_F(SqliteTest, EveryTypeRoundTripsThroughPreparedInsertAndCursor) {
  exec(kCreateAllTypes);
  const std::vector<Row> rows = AllTypeRows();

  auto insert = db->createStatement();
  insert->prepare("INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
  // One prepared statement takes all rows in turn. The first binds NULL to everything but the id,
  // so the later rows also show that new values replace the earlier bindings.
  for (const Row& row : rows) EXPECT_EQ(insert->execute(row), 1);

  auto select = db->createStatement();
  select->prepare("SELECT * FROM t ORDER BY id");
  // A statement that gives rows returns -1 from execute, not a count of rows.
  ASSERT_EQ(select->execute(Row{}), -1);
  const std::vector<DataType> declared = {DataType::Integer, DataType::Boolean, DataType::Integer,
                                          DataType::Float,   DataType::Decimal, DataType::Decimal,
                                          DataType::Date,    DataType::Time,    DataType::Timestamp,
                                          DataType::Text,    DataType::Text,    DataType::Binary};
  ASSERT_EQ(select->columns().size(), declared.size());
  for (size_t c = 0; c < declared.size(); ++c) {
    EXPECT_EQ(select->columns()[c].name, kColumnNames[c]);
    EXPECT_EQ(select->columns()[c].type, declared[c]) << kColumnNames[c];
  }

  // One row buffer, sized once, serves all fetches, so nothing of the row before may remain in it:
  // after the ten megabytes of row 4 the blob of row 5 must be two bytes long.
  Row got(declared.size());
  for (const Row& expected : rows) {
    ASSERT_TRUE(select->fetch(got));
    for (size_t c = 0; c < got.size(); ++c)
      ExpectSameValue(got[c], expected[c],
                      "row " + expected[0].asText() + " column " + kColumnNames[c]);
  }
  EXPECT_FALSE(select->fetch(got));
  // Reaching the end closes the cursor by itself; closeCursor is not called here.
  EXPECT_FALSE(select->cursorOpen());
}

// Decimals come back with their column's scale whatever form SQLite stored them in
// (integer, real, text of a long number), so a destination sees NUMERIC(18,4) as such.
TEST_F(SqliteTest, DecimalsComeBackWithTheColumnScale) {
  exec("CREATE TABLE t (id INTEGER, d NUMERIC(18,4))");
  // 7 is a whole number, 1.5 fits a REAL, and 12345678901234.5678 has 18 digits, more than a REAL
  // keeps exactly.
  const char* values[] = {"7", "1.5", "12345678901234.5678", "-0.0001"};
  int id = 0;
  for (const char* v : values) exec("INSERT INTO t VALUES (?, ?)", {Int(++id), Dec(v)});
  for (const Row& row : query("SELECT d FROM t ORDER BY id")) {
    ASSERT_EQ(row[0].type(), DataType::Decimal);
    // The scale is the column's, not the one of the text that was bound: 7 went in with scale 0
    // and comes back with 4.
    EXPECT_EQ(row[0].rawDecimal().scale, 4) << row[0].asText();
  }
}

// What other programs see in the file: ISO date texts, exact decimal texts, integers.
TEST_F(SqliteTest, ValuesAreStoredInTheFormsOtherToolsRead) {
  exec(kCreateAllTypes);
  // A NUMERIC or DECIMAL column turns text that looks like a number into INTEGER or REAL by itself
  // but leaves a blob as it is, so a blob is what keeps all 18 digits of d18.
  exec("INSERT INTO t (id, b, d18, d38, dt, tm, ts) VALUES (?,?,?,?,?,?,?)",
       {Int(1), Bool(true), Dec("12345678901234.5678"), Dec("2.50"), Day(987, 3, 4),
        Clock(7, 8, 9, 120000), Stamp(1850, 6, 15, 10, 20, 30, 123456)});
  exec("INSERT INTO t (id, d18, ts) VALUES (?,?,?)",
       {Int(2), Dec("42.0000"), Stamp(2024, 1, 2, 3, 4, 5)});
  // typeof gives the storage class and || turns the value into text, so each expected string reads
  // "class:text". 2.50 comes out as real:2.5 because a REAL keeps no trailing zeros.
  struct Case {
    const char* expr;
    int id;
    const char* expected;
  } cases[] = {
      {"typeof(b) || ':' || b", 1, "integer:1"},
      {"typeof(dt) || ':' || dt", 1, "text:0987-03-04"},
      {"typeof(tm) || ':' || tm", 1, "text:07:08:09.120000"},
      {"typeof(ts) || ':' || ts", 1, "text:1850-06-15 10:20:30.123456"},
      {"typeof(ts) || ':' || ts", 2, "text:2024-01-02 03:04:05"},
      // Up to 15 digits a REAL is exact; 42.0000 is a whole number.
      {"typeof(d38) || ':' || d38", 1, "real:2.5"},
      {"typeof(d18) || ':' || d18", 2, "integer:42"},
      // Longer decimals keep their exact text (a REAL would cut it to 15 digits).
      {"typeof(d18) || ':' || CAST(d18 AS TEXT)", 1, "blob:12345678901234.5678"},
  };
  for (const Case& c : cases) {
    // scalar reports a failure of its own unless exactly one value comes back.
    Value v = scalar(std::string("SELECT ") + c.expr + " FROM t WHERE id = ?", {Int(c.id)});
    EXPECT_EQ(v.asText(), c.expected) << c.expr;
  }
}

}  // namespace
}  // namespace tarlic::test
