// Values that cross an ODBC driver in parts or at the edge of their type come back
// exactly: long text read in several parts with characters beyond the BMP at every part
// boundary, binary with zero bytes, 38-digit decimals, microseconds, doubles to the digits
// the driver gives.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "DriverRows.h"
#include "OdbcContexts.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

class OdbcTypesTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    database_ = CreateDb("types");
    db_ = database_->Connect();
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<driver::Connection> db_;
};

// Text of `count` four-byte characters after `offset` ASCII letters, so that the pairs of
// UTF-16 units fall on every boundary of the driver's parts.
std::string Emoji(size_t offset, size_t count) {
  std::string text(offset, 'a');
  for (size_t i = 0; i < count; ++i) text += "\xF0\x9F\x98\x80";  // U+1F600
  return text;
}

TEST_P(OdbcTypesTest, ValuesComeBackExactly) {
  struct Case {
    const char* what;
    std::string type;
    Value value;
  };
  const TypeNames& t = Types();
  std::string zeros("a\0b\0\0c", 6);
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i % 256);
  const std::vector<Case> cases = {
      {"long text, pairs on every part boundary", t.textBlob, Text(Emoji(1023, 600))},
      {"long text, pairs shifted by one", t.textBlob, Text(Emoji(1022, 600))},
      {"Cyrillic and CJK", t.text, Text("Привет, 世界")},
      {"empty text", t.text, Text("")},
      {"binary with zero bytes", t.binaryBlob, Bin(zeros)},
      {"binary longer than one part", t.binaryBlob, Bin(bytes)},
      {"38 digits", "DECIMAL(38,10)", Dec("1234567890123456789012345678.9012345678")},
      {"38 digits, all of them whole", "DECIMAL(38,0)",
       Dec("-12345678901234567890123456789012345678")},
      {"a whole 19 digits in a column with places", "DECIMAL(38,10)",
       Dec("9223372036854775807.0000000000")},
      {"negative with trailing zeros", t.money, Dec("-0.1000")},
      {"15 digits", t.money, Dec("12345678901.2345")},
      {"timestamp to the microsecond", t.timestamp, Stamp(2024, 2, 29, 23, 59, 59, 999999)},
      {"time to the microsecond", t.time, Clock(0, 0, 0, 1)},
      {"a date before 1900", t.date, Day(1812, 6, 24)},
      {"the largest bigint", t.bigInt, Int(9223372036854775807)},
      {"a boolean", t.boolean, Bool(true)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string table = "T" + std::to_string(++n);
    ExecSql(*db_, "create table " + table + " (V " + c.type + ")");
    ExecSql(*db_, "insert into " + table + " (V) values (?)", {c.value});
    const std::vector<Row> rows = QueryRows(*db_, "select V from " + table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], c.value);
  }
}

// A driver that gives doubles as shorter text (SQLite's, 15 digits) rounds the largest ones
// past the largest double: such a value fails, never arrives as infinite. Every double of
// the digits the driver gives comes back as it was.
TEST_P(OdbcTypesTest, ADoubleComesBackWholeOrFails) {
  const int digits = B().DoubleDigits();
  ExecSql(*db_, "create table F (ID integer, V " + Types().floating + ")");
  const std::vector<double> kept = {DoubleKept(DBL_MAX, digits),
                                    DoubleKept(-DBL_MIN, digits),
                                    DoubleKept(1.0 / 3, digits),
                                    0.1,
                                    1e300,
                                    -5e-324};
  for (size_t i = 0; i < kept.size(); ++i)
    ExecSql(*db_, "insert into F (ID, V) values (?, ?)",
            {Int(static_cast<int64_t>(i)), Dbl(kept[i])});
  const std::vector<Row> rows = QueryRows(*db_, "select V from F order by ID");
  ASSERT_EQ(rows.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(rows[i][0], Dbl(kept[i])) << kept[i];

  ExecSql(*db_, "delete from F");
  ExecSql(*db_, "insert into F (ID, V) values (?, ?)", {Int(1), Dbl(-DBL_MAX)});
  if (digits < 17) {
    EXPECT_THROW(QueryRows(*db_, "select V from F"), ConversionError);
  } else {
    EXPECT_EQ(QueryRows(*db_, "select V from F"), (std::vector<Row>{{Dbl(-DBL_MAX)}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcTypesTest, ::testing::ValuesIn(OdbcContexts()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
