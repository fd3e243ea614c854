// Every MySQL type, exact both ways: written through parameters and read back, and read as
// the server stores literals. What a value of the program cannot hold exactly (an unsigned
// BIGINT above 2^63-1, a DECIMAL beyond 38 digits, the zero date, a TIME beyond a day) is
// the failure of its row, naming column and value, never a wrapped, rounded or null value.
#include <gtest/gtest.h>

#include <limits>

#include "DriverRows.h"
#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using MysqlTypes = MysqlFixture;

// What is written, and what must come back. The column's type and the value's type are checked
// separately because they can differ: a boolean column that holds 7 stays Boolean, but the value
// read is an Integer. Unknown in valueType means that both are the same.
struct TypeCase {
  const char* type;
  Value written;
  DataType readType;
  std::string readText;                    // the value read back, in its text form
  DataType valueType = DataType::Unknown;  // of the value read, when not the column's
};

// Each case makes its own table with one column, writes the value as a parameter, reads it back
// and then uses the value read as a parameter in a comparison. A value that only looks right in
// text form would fail to find its row in that last step.
TEST_F(MysqlTypes, EveryTypeRoundTripsExactly) {
  // Seven bytes, with the length given because the first one is zero. The quotes and the backslash
  // would show any escaping that leaked into the data.
  const std::string bytes("\x00\x01\xff\\x'\"", 7);
  // Integers stand at the limits of their types, except that bigint unsigned stops at the largest
  // int64_t; larger ones are in the refused cases below. decimal(65,30) may hold more than 38
  // digits, but this value has 8 before the point and 30 after it once filled with zeros, exactly
  // 38, and so still fits.
  const std::vector<TypeCase> cases = {
      {"tinyint", Int(-128), DataType::Integer, "-128"},
      {"tinyint unsigned", Int(255), DataType::Integer, "255"},
      {"smallint", Int(-32768), DataType::Integer, "-32768"},
      {"mediumint unsigned", Int(16777215), DataType::Integer, "16777215"},
      {"int unsigned", Int(4294967295), DataType::Integer, "4294967295"},
      {"bigint", Int(std::numeric_limits<int64_t>::min()), DataType::Integer,
       "-9223372036854775808"},
      {"bigint unsigned", Int(std::numeric_limits<int64_t>::max()), DataType::Integer,
       "9223372036854775807"},
      {"decimal(38,10)", Dec("-1234567890123456789012345678.0123456789"), DataType::Decimal,
       "-1234567890123456789012345678.0123456789"},
      {"decimal(18,4)", Dec("0.0001"), DataType::Decimal, "0.0001"},
      {"decimal(10,2)", Int(42), DataType::Decimal, "42.00"},
      {"decimal(65,30)", Dec("12345678.123456789012345678901234567"), DataType::Decimal,
       "12345678.123456789012345678901234567000"},
      {"float", Dbl(0.5), DataType::Float, "0.5"},
      {"double", Dbl(0.1), DataType::Float, "0.1"},
      {"double", Dbl(1.7976931348623157e308), DataType::Float, "1.7976931348623157e+308"},
      {"boolean", Bool(true), DataType::Boolean, "True"},
      // Not a flag after all: the value as it is.
      {"boolean", Int(7), DataType::Boolean, "7", DataType::Integer},
      {"tinyint(1) unsigned", Int(255), DataType::Boolean, "255", DataType::Integer},
      {"bit(1)", Bool(true), DataType::Boolean, "True"},
      {"bit(64)", Int(std::numeric_limits<int64_t>::max()), DataType::Integer,
       "9223372036854775807"},
      {"date", Day(2024, 2, 29), DataType::Date, "2024-02-29"},
      {"date", Day(1, 1, 1), DataType::Date, "0001-01-01"},
      {"time(6)", Clock(23, 59, 58, 999999), DataType::Time, "23:59:58.999999"},
      {"datetime(6)", Stamp(1899, 12, 31, 0, 0, 0, 1), DataType::Timestamp,
       "1899-12-31 00:00:00.000001"},
      {"datetime(6)", Stamp(9999, 12, 31, 23, 59, 59, 999999), DataType::Timestamp,
       "9999-12-31 23:59:59.999999"},
      {"timestamp(6)", Stamp(2024, 6, 30, 22, 15, 0, 123456), DataType::Timestamp,
       "2024-06-30 22:15:00.123456"},
      {"varchar(20)", Text("Grüße, 世界 😀"), DataType::Text, "Grüße, 世界 😀"},
      {"char(3)", Text("a"), DataType::Text, "a"},
      {"text", Text(""), DataType::Text, ""},
      {"longtext", Text(std::string(100000, 'x') + "😀"), DataType::Text,
       std::string(100000, 'x') + "😀"},
      {"varbinary(10)", Bin(bytes), DataType::Binary, bytes},
      {"longblob", Bin(bytes), DataType::Binary, bytes},
      {"blob", Bin(""), DataType::Binary, ""},
      {"enum('small','large')", Text("large"), DataType::Text, "large"},
      {"set('a','b','c')", Text("a,c"), DataType::Text, "a,c"},
      {"json", Text(R"({"b": [1, 2.50], "a": null})"), DataType::Text,
       R"({"b": [1, 2.50], "a": null})"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    Exec("drop table if exists t");
    Exec(std::string("create table t (v ") + c.type + ")");
    EXPECT_EQ(Exec("insert into t (v) values (?)", std::span(&c.written, 1)), 1);
    auto select = conn_->createStatement();
    select->prepare("select v from t");
    // The columns are known from prepare alone, before the statement is executed.
    ASSERT_EQ(select->columns().size(), 1u);
    EXPECT_EQ(select->columns()[0].type, c.readType);
    select->execute({});
    std::vector<Value> row(1);
    ASSERT_TRUE(select->fetch(row));
    EXPECT_EQ(row[0].type(), c.valueType == DataType::Unknown ? c.readType : c.valueType);
    EXPECT_EQ(row[0].asText(), c.readText);
    // The end of the rows must leave row as it was, since the value for the next query is taken
    // from it.
    EXPECT_FALSE(select->fetch(row));

    // The value read, as a parameter again, finds its row.
    auto again = conn_->createStatement();
    // Comparing for equality needs the exact value. This is why the float case writes 0.5, which
    // is exact in binary; 0.1 stored as a float is not equal to 0.1 as a double.
    again->prepare("select count(*) from t where v = ?");
    Value read;
    read.assign(row[0]);
    again->execute(std::span(&read, 1));
    ASSERT_TRUE(again->fetch(row));
    EXPECT_EQ(row[0].asInt(), 1);
  }
}

// The literal is put into the SQL text as it stands, so strings bring their own quotes, and the
// value reaches the table without passing through the driver's parameters.
struct RefusedCase {
  const char* type;
  const char* literal;  // as the server stores it
  const char* message;  // part of the failure
};

// Clearing sql_mode matters for the setup: a stricter session can refuse zero dates at the insert,
// and there would be nothing to read. The failures expected here are all on the reading side.
TEST_F(MysqlTypes, ValuesNoValueHoldsExactlyFailTheirRowNamingColumnAndValue) {
  // The server keeps these as written; none has an exact value here.
  Exec("set session sql_mode = ''");
  // The integers lie just past the limit: 9223372036854775808 is one above the largest int64_t.
  // The decimal(40,2) value has 38 digits before the point and 2 after, 40 in all, so the digits
  // after the point count towards the 38 allowed. A TIME is read as a time of day, which leaves no
  // room for a negative one or for 100 hours.
  const std::vector<RefusedCase> cases = {
      {"bigint unsigned", "18446744073709551615",
       "column v: unsigned value 18446744073709551615 is above 9223372036854775807"},
      {"bigint unsigned", "9223372036854775808", "unsigned value 9223372036854775808"},
      {"bit(64)", "b'1111111111111111111111111111111111111111111111111111111111111111'",
       "column v: BIT value 18446744073709551615"},
      {"decimal(65,0)", "12345678901234567890123456789012345678901234567890",
       "column v: DECIMAL value 12345678901234567890123456789012345678901234567890 has more "
       "than 38 digits"},
      {"decimal(40,2)", "-12345678901234567890123456789012345678.25",
       "DECIMAL value -12345678901234567890123456789012345678.25"},
      {"date", "'0000-00-00'", "column v: the zero date 0000-00-00 is no real date"},
      {"date", "'2024-00-15'", "column v: date 2024-00-15 is no real date"},
      {"datetime(6)", "'0000-00-00 00:00:00'",
       "column v: the zero timestamp 0000-00-00 00:00:00 is no real date"},
      {"timestamp", "0", "the zero timestamp 0000-00-00 00:00:00"},
      {"time", "'-01:30:00'", "column v: TIME value -01:30:00 is a duration"},
      {"time", "'100:00:00'", "TIME value 100:00:00 is a duration"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.literal);
    Exec("drop table if exists t");
    // The null is spelled out for the timestamp case: depending on the server's settings, a
    // timestamp column without it is not nullable and turns an inserted null into the current
    // time.
    Exec(std::string("create table t (k int, v ") + c.type + " null)");
    Exec(std::string("insert into t values (1, ") + c.literal + "), (2, null)");
    auto select = conn_->createStatement();
    select->prepare("select v from t order by k");
    // Outside the try on purpose: executing must succeed, and the refusal may come only when the
    // row is fetched.
    select->execute({});
    std::vector<Value> row(1);
    try {
      select->fetch(row);
      ADD_FAILURE() << "read as " << row[0].asText();
    } catch (const ConversionError& e) {
      EXPECT_TRUE(Contains(e.what(), c.message)) << e.what();
    }
    // The failure is the row's: the next one reads.
    ASSERT_TRUE(select->fetch(row));
    EXPECT_TRUE(row[0].isNull());
    EXPECT_FALSE(select->fetch(row));
  }
}

// The row's other values are read before its failure is raised, so that the row can be
// named by its key; a value after the unreadable one too.
TEST_F(MysqlTypes, AnUnreadableValueLeavesTheRestOfItsRowRead) {
  Exec("set session sql_mode = ''");
  Exec("create table t (k int, d date, u bigint unsigned, s varchar(10))");
  Exec(
      "insert into t values (1, '0000-00-00', 18446744073709551615, 'one'), "
      "(2, '2024-01-02', 2, 'two')");
  std::vector<std::string> failures;
  EXPECT_EQ(QueryRowsReadingPast(*conn_, "select k, d, u, s from t order by k", failures),
            (std::vector<Row>{{Int(1), Null(), Null(), Text("one")},
                              {Int(2), Day(2024, 1, 2), Int(2), Text("two")}}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(Contains(failures[0], "column d: the zero date")) << failures[0];
}

// The statement is prepared once and executed for every refused row, so it must also stay usable
// after each failure.
TEST_F(MysqlTypes, ValuesAColumnCannotHoldAreRefusedNotCutOrRounded) {
  Exec(
      "create table t (s varchar(3), d decimal(5,2), i tinyint unsigned, dt date, ts datetime, "
      "tm time(3))");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t (s, d, i, dt, ts, tm) values (?, ?, ?, ?, ?, ?)");
  // Checks that a parameter in the SET part of an UPDATE is measured against its column in the
  // same way as one in an INSERT.
  auto update = conn_->createStatement();
  update->prepare("update t set d = ?, ts = ? where i = ?");
  // The message also tells who must refuse the row: empty stands for the server, seen as a
  // DatabaseError, any other for the check on the program's side, seen as a ConversionError.
  struct Refused {
    std::vector<Value> values;
    const char* message;  // part of the failure; empty: the server's own
  };
  // The server refuses the first five itself, such as 1234.5 for a decimal(5,2), which ends at
  // 999.99. The others it would store changed: 1.235 has three places for two, and 1001
  // microseconds are .001001 of a second, more than the three digits time(3) keeps.
  const std::vector<Refused> refused = {
      {{Text("abcd"), Null(), Null(), Null(), Null(), Null()}, ""},
      {{Null(), Dec("1234.5"), Null(), Null(), Null(), Null()}, ""},
      {{Null(), Null(), Int(-1), Null(), Null(), Null()}, ""},
      {{Null(), Null(), Int(256), Null(), Null(), Null()}, ""},
      {{Null(), Null(), Null(), Text("2024-02-30"), Null(), Null()}, ""},
      // What the server would round or cut without a word.
      {{Null(), Dec("1.235"), Null(), Null(), Null(), Null()},
       "parameter 2: value 1.235 has more decimal places than column d keeps (2)"},
      {{Null(), Text("0.001"), Null(), Null(), Null(), Null()}, "column d keeps (2)"},
      {{Null(), Null(), Null(), Null(), Stamp(2024, 1, 1, 12, 0, 0, 500000), Null()},
       "parameter 5: value 2024-01-01 12:00:00.500000 has more digits of a second than column "
       "ts keeps (0)"},
      {{Null(), Null(), Null(), Null(), Null(), Clock(1, 2, 3, 1001)}, "column tm keeps (3)"},
      {{Null(), Null(), Null(), Stamp(2024, 1, 1, 0, 0, 1), Null(), Null()},
       "parameter 4: value 2024-01-01 00:00:01 has a time of day, which column dt (a DATE) "
       "would drop"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message);
    try {
      insert->execute(r.values);
      ADD_FAILURE() << "accepted";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.scope(), FailureScope::Row) << e.what();
      // A refusal from the wrong side fails the test as well: a server error is accepted only for
      // a case without a message, a conversion error only for one with a message.
      EXPECT_TRUE(*r.message == 0) << e.what();
    } catch (const ConversionError& e) {
      EXPECT_TRUE(*r.message != 0 && Contains(e.what(), r.message)) << e.what();
    }
  }
  // No refused row may have been stored, not even in a shortened form.
  EXPECT_EQ(Rows("select count(*) from t"), (std::vector<std::vector<std::string>>{{"0"}}));

  // Zeros beyond the column's places are no loss.
  const std::vector<Value> exact = {Text("abc"),
                                    Dec("1.230"),
                                    Int(7),
                                    Stamp(2024, 5, 6, 0, 0, 0),
                                    Stamp(2024, 1, 1, 12, 0, 0),
                                    Clock(1, 2, 3, 4000)};
  // Only digits that would be lost count: 1.230 fits two places, a timestamp at midnight fits a
  // DATE, and 4000 microseconds are .004, which fits time(3).
  EXPECT_EQ(insert->execute(exact), 1);
  // Key 7 is the row just written, so the update would match it and round 9.999 to 10.00. It must
  // throw instead, and the query below still finds 1.23 and the old timestamp.
  const std::vector<Value> rounded = {Dec("9.999"), Null(), Int(7)};
  EXPECT_THROW(update->execute(rounded), ConversionError);
  EXPECT_EQ(Rows("select s, d, i, dt, ts, tm from t"),
            (std::vector<std::vector<std::string>>{
                {"abc", "1.23", "7", "2024-05-06", "2024-01-01 12:00:00", "01:02:03.004000"}}));
}

}  // namespace
}  // namespace tarlic::test
