// Every common type, exact both ways: written through parameters and read back, and read
// as the server stores literals; NULL apart from the empty text; numbers beyond what a
// value holds are the row's failure, never rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DriverRows.h"
#include "PostgresFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

using PostgresTypes = PostgresFixture;

// A timestamp from its text form.
Value Stamp(std::string_view s) {
  // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT: a text
  // that does not parse marks the test failed with the text named, and the caller goes on with
  // whatever ts holds.
  Timestamp ts;
  EXPECT_TRUE(ParseTimestampText(s, ts)) << s;
  Value v;
  v.setTimestamp(ts);
  return v;
}

// One column to build and check: `written` goes in as a parameter, `readType` is expected both of
// the column's description and of the value fetched, and `readText` may differ from what was
// written where the server changes the form, as char(3) pads "a" to "a  " and jsonb reorders its
// keys.
struct TypeCase {
  const char* type;
  Value written;
  DataType readType;
  std::string readText;  // the value read back, in its text form
};

// Each case gets a fresh one-column table with a single row, which is then read alone, read beside
// an interval, and searched for by equality with the value just read. The three steps build on
// each other, so a failed ASSERT in one case ends the whole test.
TEST_F(PostgresTypes, EveryCommonTypeRoundTripsExactly) {
  Value yes;
  yes.setBool(true);
  Date day{2024, 2, 29};
  Value date;
  date.setDate(day);
  Value time;
  time.setTime(Time{23, 59, 58, 999999});
  // The length is given because the first byte is zero and would end a C string at once. The seven
  // bytes also hold a backslash followed by x, the start of bytea's hex text form, and both
  // quotes, so bytes mistaken for text would show.
  const std::string bytes("\x00\x01\xff\\x'\"", 7);
  // The values sit at the edges of their types: the lowest smallint and bigint, 38 digits with 10
  // places, the largest finite real and double, the smallest double above zero. Some are written
  // as another type than they are read: 42 comes back from numeric(10,2) as the decimal 42.00, and
  // a uuid goes in as text or as its 16 raw bytes but comes back as text.
  const std::vector<TypeCase> cases = {
      {"smallint", Int(-32768), DataType::Integer, "-32768"},
      {"integer", Int(2147483647), DataType::Integer, "2147483647"},
      {"bigint", Int(std::numeric_limits<int64_t>::min()), DataType::Integer,
       "-9223372036854775808"},
      {"numeric(38,10)", Dec("-1234567890123456789012345678.0123456789"), DataType::Decimal,
       "-1234567890123456789012345678.0123456789"},
      {"numeric(18,4)", Dec("0.0001"), DataType::Decimal, "0.0001"},
      {"numeric", Dec("12345678901234567890.123456789012345678"), DataType::Decimal,
       "12345678901234567890.123456789012345678"},
      {"numeric(10,2)", Int(42), DataType::Decimal, "42.00"},
      {"real", Dbl(0.1), DataType::Float, "0.1"},
      {"real", Dbl(3.4028234663852886e38), DataType::Float, "3.4028235e+38"},
      {"double precision", Dbl(0.1), DataType::Float, "0.1"},
      {"double precision", Dbl(1.7976931348623157e308), DataType::Float, "1.7976931348623157e+308"},
      {"double precision", Dbl(5e-324), DataType::Float, "5e-324"},
      {"boolean", yes, DataType::Boolean, "True"},
      {"date", date, DataType::Date, "2024-02-29"},
      {"date", Text("0001-01-01"), DataType::Date, "0001-01-01"},
      {"time", time, DataType::Time, "23:59:58.999999"},
      {"timestamp", Stamp("1899-12-31 00:00:00.000001"), DataType::Timestamp,
       "1899-12-31 00:00:00.000001"},
      {"timestamp", Stamp("9999-12-31 23:59:59.999999"), DataType::Timestamp,
       "9999-12-31 23:59:59.999999"},
      {"timestamptz", Stamp("2024-06-30 22:15:00.123456"), DataType::Timestamp,
       "2024-06-30 22:15:00.123456"},
      {"varchar(20)", Text("Grüße, 世界"), DataType::Text, "Grüße, 世界"},
      {"char(3)", Text("a"), DataType::Text, "a  "},
      {"text", Text(""), DataType::Text, ""},
      {"bytea", Bin(bytes), DataType::Binary, bytes},
      {"bytea", Bin(""), DataType::Binary, ""},
      {"uuid", Text("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), DataType::Text,
       "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
      {"uuid",
       Bin(std::string("\xa0\xee\xbc\x99\x9c\x0b\x4e\xf8\xbb\x6d\x6b\xb9\xbd\x38\x0a\x11", 16)),
       DataType::Text, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
      {"json", Text(R"({"b": [1, 2.50], "a": null})"), DataType::Text,
       R"({"b": [1, 2.50], "a": null})"},
      {"jsonb", Text(R"({"b": [1, 2.50], "a": null})"), DataType::Text,
       R"({"a": null, "b": [1, 2.50]})"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    // The cases share the table name, so the previous case's table has to go first.
    Exec("drop table if exists t");
    Exec(std::string("create table t (v ") + c.type + ")");
    auto insert = conn_->createStatement();
    insert->prepare("insert into t (v) values (?)");
    ASSERT_EQ(insert->params().size(), 1u);
    EXPECT_EQ(insert->execute(std::span(&c.written, 1)), 1);
    auto select = conn_->createStatement();
    // The column is selected twice so that the row of two values fits this result and the
    // two-column one below.
    select->prepare("select v, v from t");
    ASSERT_EQ(select->columns().size(), 2u);
    EXPECT_EQ(select->columns()[0].type, c.readType);
    select->execute({});
    std::vector<Value> row(2);
    ASSERT_TRUE(select->fetch(row));
    EXPECT_EQ(row[0].type(), c.readType);
    EXPECT_EQ(row[0].asText(), c.readText);
    EXPECT_FALSE(select->fetch(row));

    // The same value through the text form (a column of a type read as text makes the
    // whole result text), and as a parameter of the type it was read as.
    auto text = conn_->createStatement();
    text->prepare("select v, interval '1 day' from t");
    text->execute({});
    ASSERT_TRUE(text->fetch(row));
    EXPECT_EQ(row[0].type(), c.readType);
    EXPECT_EQ(row[0].asText(), c.readText);
    EXPECT_EQ(row[1].asText(), "1 day");

    if (std::string(c.type) == "json") continue;  // json has no equality
    auto again = conn_->createStatement();
    again->prepare("select count(*) from t where v = ?");
    Value read;
    // row[0] still holds what the text-form query delivered, so it is that reading which goes back
    // as the parameter. A count of 1 means the server finds it equal to the stored value; a digit
    // lost on the way would give 0.
    read.assign(row[0]);
    again->execute(std::span(&read, 1));
    std::vector<Value> count(1);
    ASSERT_TRUE(again->fetch(count));
    EXPECT_EQ(count[0].asInt(), 1);
  }
}

TEST_F(PostgresTypes, NullAndTheEmptyTextStayApart) {
  Exec("create table t (id int, v varchar(10), b bytea)");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t values (?, ?, ?)");
  std::vector<Value> row(3);
  row[0].setInt(1);
  row[1].setText("");
  row[2].setBinary("");
  insert->execute(row);
  // The second row reuses the same values: clear() turns into NULL what setText("") and
  // setBinary("") had left empty but present.
  row[0].setInt(2);
  row[1].clear();
  row[2].clear();
  insert->execute(row);
  // The server itself says what is null here, so the writing is checked apart from how the driver
  // reads nulls back.
  EXPECT_EQ(
      Rows("select id, v is null, b is null from t order by id"),
      (std::vector<std::vector<std::string>>{{"1", "False", "False"}, {"2", "True", "True"}}));
  auto select = conn_->createStatement();
  select->prepare("select v, b from t order by id");
  select->execute({});
  std::vector<Value> out(2);
  ASSERT_TRUE(select->fetch(out));
  EXPECT_EQ(out[0].type(), DataType::Text);
  EXPECT_EQ(out[1].type(), DataType::Binary);
  ASSERT_TRUE(select->fetch(out));
  EXPECT_TRUE(out[0].isNull());
  EXPECT_TRUE(out[1].isNull());
}

TEST_F(PostgresTypes, ANumericBeyond38DigitsFailsItsRowAndIsNeverRounded) {
  Exec("create table t (id int, v numeric)");
  Exec(
      "insert into t values (1, 1.5), (2, 123456789012345678901234567890123456789), "
      "(3, 0.000000000000000000000000000000000000001), (4, 'NaN'), (5, 2.5)");
  for (const bool textForm : {false, true}) {
    SCOPED_TRACE(textForm ? "text" : "binary");
    auto select = conn_->createStatement();
    select->prepare(textForm ? "select v, interval '1 day' from t order by id"
                             : "select v from t order by id");
    select->execute({});
    // One value in the binary round, two in the text round with its interval column.
    std::vector<Value> row(select->columns().size());
    ASSERT_TRUE(select->fetch(row));
    EXPECT_EQ(row[0].asText(), "1.5");
    // Each failing fetch must use up its row: the three throws are ids 2 (39 digits), 3 (too many
    // places) and 4 (NaN). If a throw left the cursor where it was, the next fetch would meet the
    // same row again and never reach 2.5.
    for (int failing = 0; failing < 3; ++failing) EXPECT_THROW(select->fetch(row), ConversionError);
    // The rows after the refused ones still arrive.
    ASSERT_TRUE(select->fetch(row));
    EXPECT_EQ(row[0].asText(), "2.5");
    EXPECT_FALSE(select->fetch(row));
  }
}

// The row's other values are read before its failure is raised, so that the row can be
// named by its key; a value after the unreadable one too.
TEST_F(PostgresTypes, AnUnreadableValueLeavesTheRestOfItsRowRead) {
  Exec("create table t (k int, d date, v numeric, s varchar(10))");
  Exec("insert into t values (1, 'infinity', 'NaN', 'one'), (2, '2024-01-02', 2, 'two')");
  std::vector<std::string> failures;
  EXPECT_EQ(QueryRowsReadingPast(*conn_, "select k, d, v, s from t order by k", failures),
            (std::vector<Row>{{Int(1), Null(), Null(), Text("one")},
                              {Int(2), Day(2024, 1, 2), Dec("2"), Text("two")}}));
  // Row 1 has two unreadable values, infinity and NaN, yet gives one failure, which names the
  // first of them, column d.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(Contains(failures[0], "column d: date value infinity")) << failures[0];
}

TEST_F(PostgresTypes, PlacesBeyondANumericColumnsScaleAreRefusedNotRounded) {
  Exec("create table t (id int, v numeric(18,4))");
  // This row is the update's target; it must still read 0.0000 at the end, as each update is
  // refused.
  Exec("insert into t values (1, 0)");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t (id, v) values (?, ?)");
  // For a numeric parameter, size carries the column's scale, the 4 of numeric(18,4).
  EXPECT_EQ(insert->params()[1].size, 4);
  auto update = conn_->createStatement();
  update->prepare("update t set v = ? where id = ?");
  std::vector<Value> row(2);
  row[0].setInt(2);
  // Both have five places. The server would round them silently on assignment, 1.23456 to 1.2346
  // and -0.00001 to zero, so the refusal has to come from the driver.
  for (const char* refused : {"1.23456", "-0.00001"}) {
    row[1].setDecimal(Decimal::parse(refused));
    EXPECT_THROW(insert->execute(row), ConversionError) << refused;
    row[1].setText(refused);
    EXPECT_THROW(insert->execute(row), ConversionError) << refused;
    // The update takes the value first and the key second, the reverse of the insert. The id is
    // put back into row[0] at the end of the round for the next insert.
    std::swap(row[0], row[1]);
    row[1].setInt(1);
    row[0].setText(refused);
    EXPECT_THROW(update->execute(row), ConversionError) << refused;
    row[0].setInt(2);
  }
  // A double is its shortest digits: refused where they have more places, as a decimal is.
  row[1].setDouble(0.1 + 0.2);
  // 0.1 + 0.2 has the shortest digits 0.30000000000000004, seventeen places against the four
  // allowed.
  EXPECT_THROW(insert->execute(row), ConversionError);
  // Fewer places are filled with zeros.
  row[1].setDecimal(Decimal::parse("1.5"));
  EXPECT_EQ(insert->execute(row), 1);
  row[0].setInt(3);
  row[1].setDouble(0.25);
  EXPECT_EQ(insert->execute(row), 1);
  // Ids 2 and 3 appear once each, from the accepted inserts alone: the refused ones left nothing
  // behind.
  EXPECT_EQ(
      Rows("select id, v from t order by id"),
      (std::vector<std::vector<std::string>>{{"1", "0.0000"}, {"2", "1.5000"}, {"3", "0.2500"}}));
}

TEST_F(PostgresTypes, TimestampsWithTimeZoneReadAndWriteAsUtc) {
  Exec("create table t (v timestamptz)");
  // Noon at +03 is 09:00 in UTC, the time expected from both the binary and the text form.
  Exec("insert into t values ('2024-01-01 12:00:00.123456+03')");
  EXPECT_EQ(Rows("select v from t"),
            (std::vector<std::vector<std::string>>{{"2024-01-01 09:00:00.123456"}}));
  EXPECT_EQ(Rows("select v, interval '1 hour' from t"),
            (std::vector<std::vector<std::string>>{{"2024-01-01 09:00:00.123456", "01:00:00"}}));
  auto insert = conn_->createStatement();
  insert->prepare("insert into t values (?)");
  Value v = Stamp("2024-07-01 00:30:00.000001");
  insert->execute(std::span(&v, 1));
  // The epoch does not depend on the session's time zone, so it shows the instant really stored:
  // 1719793800 is 2024-07-01 00:30 UTC. A summer date would also betray a daylight saving shift on
  // writing.
  EXPECT_EQ(Rows("select extract(epoch from v)::numeric(20,6)::text from t order by v"),
            (std::vector<std::vector<std::string>>{{"1704099600.123456"}, {"1719793800.000001"}}));
}

// One value is wrong at a time, and it is mended before the next is spoiled, so each throw has a
// single cause: 40000 is above smallint's 32767, "1.5" is no integer, and a timestamp at 10:00
// would lose its time in a date.
TEST_F(PostgresTypes, AValueThatDoesNotFitIsItsRowsConversionError) {
  Exec("create table t (s smallint, i int, d date)");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t values (?, ?, ?)");
  std::vector<Value> row(3);
  row[0].setInt(40000);
  row[1].setInt(1);
  row[2].setText("2024-01-01");
  EXPECT_THROW(insert->execute(row), ConversionError);
  row[0].setInt(1);
  row[1].setText("1.5");
  EXPECT_THROW(insert->execute(row), ConversionError);
  row[1].setInt(1);
  row[2] = Stamp("2024-01-01 10:00:00");
  EXPECT_THROW(insert->execute(row), ConversionError);
  row[2].setText("2024-01-01");
  // The same prepared statement still works after three refusals.
  EXPECT_EQ(insert->execute(row), 1);
}

}  // namespace
}  // namespace tarlic::test
