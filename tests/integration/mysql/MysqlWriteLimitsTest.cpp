// What MariaDB would round or cut without an error is refused by the driver, naming the
// column's limit, and what the column holds exactly lands as it is. MariaDB rounds a
// number's places (into DECIMAL and the integer types alike) and cuts a text's trailing
// blanks even in strict mode; without strict mode it also cuts long text and clamps numbers
// to the column's range. So every case runs in the driver's strict session and in one whose
// sql_mode was emptied.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

struct LimitCase {
  const char* type;
  Value written;
  const char* lands;    // the value read back; nullptr: refused
  const char* message;  // part of the refusal
  // Refused by the server itself in strict mode, with its own message.
  bool serverWhenStrict = false;
};

const std::vector<LimitCase>& Cases() {
  static const std::vector<LimitCase> cases = {
      // A double is its shortest round-trip digits: 1.995 is 1.995, not 2.00.
      {"decimal(10,2)", Dbl(1.995), nullptr,
       "value 1.995 has more decimal places than column v keeps (2): it would be rounded"},
      {"decimal(10,2)", Dbl(2.675), nullptr, "keeps (2)"},
      {"decimal(10,2)", Dbl(0.1), "0.10", ""},
      {"decimal(10,2)", Dbl(-12345678.5), "-12345678.50", ""},
      {"decimal(10,2)", Dbl(1e-300), nullptr, "has no exact decimal value that fits column v"},
      {"decimal(5,2)", Dec("1234.5"), nullptr,
       "value 1234.5 has more than 3 digits before the point, more than column v "
       "(decimal(5,2))",
       true},
      {"decimal(5,2)", Int(1000), nullptr, "more than 3 digits before the point", true},
      {"decimal(5,2)", Dec("999.990"), "999.99", ""},
      {"decimal(5,2) unsigned", Dec("-1"), nullptr, "is negative", true},
      // The integer types round a fraction, in strict mode too.
      {"int", Dbl(1.5), nullptr, "value 1.5 has a fraction, which would be rounded away"},
      {"int", Dec("2.5"), nullptr, "has a fraction"},
      {"int", Text("3.5"), nullptr, "value '3.5' has a fraction"},
      {"int", Dbl(3.0), "3", ""},
      {"int", Dec("4.00"), "4", ""},
      {"tinyint", Int(128), nullptr,
       "value 128 is out of the range -128..127 of column v (tinyint(4))", true},
      {"tinyint", Int(-128), "-128", ""},
      {"tinyint unsigned", Int(-1), nullptr, "is negative", true},
      {"smallint unsigned", Int(65535), "65535", ""},
      {"smallint", Dbl(32768), nullptr, "out of the range -32768..32767", true},
      {"mediumint", Int(8388608), nullptr, "out of the range -8388608..8388607", true},
      {"int unsigned", Int(4294967296), nullptr, "out of the range 0..4294967295", true},
      {"bigint unsigned", Dec("18446744073709551616"), nullptr,
       "out of the range 0..18446744073709551615", true},
      {"bigint", Int(INT64_MIN), "-9223372036854775808", ""},
      // Lengths in characters for text, in bytes for bytes and the TEXT types.
      {"varchar(3)", Text("abc   "), nullptr,
       "a text of 6 characters is longer than column v (varchar(3)) holds (3): it would be cut"},
      {"varchar(3)", Text("\xC3\xA4\xC3\xB6\xC3\xBC"), "\xC3\xA4\xC3\xB6\xC3\xBC", ""},
      {"varchar(3)", Text("\xC3\xA4\xC3\xB6\xC3\xBCx"), nullptr, "4 characters", true},
      {"varchar(3) character set latin1", Text("\xC3\xA4\xC3\xB6\xC3\xBC"),
       "\xC3\xA4\xC3\xB6\xC3\xBC", ""},
      {"tinytext", Text([] {
         std::string text;
         for (int i = 0; i < 200; ++i) text += "\xC3\xA4";
         return text;
       }()),
       nullptr, "a value of 400 bytes is longer than column v (tinytext) holds (255 bytes)", true},
      {"char(3)", Text("abcd"), nullptr, "longer than column v (char(3))", true},
      {"tinytext", Text(std::string(256, 'a')), nullptr,
       "a value of 256 bytes is longer than column v (tinytext) holds (255 bytes)", true},
      {"varbinary(2)", Bin("abc"), nullptr, "3 bytes is longer than column v (varbinary(2))", true},
      {"varbinary(3)", Bin("abc"), "abc", ""},
      // A DOUBLE holds a double's digits and no more.
      {"double", Dec("0.1"), "0.1", ""},
      {"double", Dec("0.12345678901234567890"), nullptr,
       "has more digits than a double holds, so it would be rounded in column v (double)"},
      {"double", Int(9007199254740993), nullptr, "more digits than a double holds"},
      {"double", Int(9007199254740992), "9007199254740992", ""},
      {"datetime", Stamp(2024, 1, 1, 12, 0, 0, 700000), nullptr,
       "has more digits of a second than column v keeps (0)"},
      {"datetime(6)", Stamp(2024, 1, 1, 12, 0, 0, 700001), "2024-01-01 12:00:00.700001", ""},
  };
  return cases;
}

class MysqlWriteLimits : public MysqlFixture {
 protected:
  void RunCases(bool strict);
};

void MysqlWriteLimits::RunCases(bool strict) {
  for (const LimitCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.type) + " <- " + c.written.asText().substr(0, 40));
    Exec("drop table if exists t", {});
    Exec(std::string("create table t (v ") + c.type + ")", {});
    auto insert = conn_->createStatement();
    insert->prepare("insert into t (v) values (?)");
    const std::vector<Value> row = {c.written};
    if (c.lands != nullptr) {
      EXPECT_EQ(insert->execute(row), 1);
      EXPECT_EQ(Rows("select v from t"), (std::vector<std::vector<std::string>>{{c.lands}}));
      continue;
    }
    try {
      insert->execute(row);
      ADD_FAILURE() << "accepted as " << Rows("select v from t")[0][0];
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(strict && c.serverWhenStrict) << e.what();
      EXPECT_EQ(e.scope(), FailureScope::Row) << e.what();
    } catch (const ConversionError& e) {
      EXPECT_FALSE(strict && c.serverWhenStrict) << e.what();
      EXPECT_TRUE(Contains(e.what(), c.message)) << e.what();
    }
    EXPECT_EQ(Rows("select count(*) from t"), (std::vector<std::vector<std::string>>{{"0"}}));
  }
}

TEST_F(MysqlWriteLimits, ValuesTheColumnWouldChangeAreRefusedInStrictMode) {
  RunCases(true);
}

TEST_F(MysqlWriteLimits, ValuesTheColumnWouldChangeAreRefusedWithoutStrictMode) {
  Exec("set session sql_mode = ''");
  RunCases(false);
}

// The batched execute checks each row as the single one does: the rows that fit land, the
// others are refused alone.
TEST_F(MysqlWriteLimits, ABatchRefusesOnlyTheRowsTheColumnWouldChange) {
  Exec("create table t (k int, v decimal(10,2))");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t (k, v) values (?, ?)");
  const std::vector<Value> values = {Int(1), Dbl(0.1), Int(2), Dbl(1.995),
                                     Int(3), Dbl(2.5), Int(4), Dbl(2.675)};
  std::vector<driver::BatchOutcome> outcomes;
  insert->executeBatch(driver::ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_TRUE(outcomes[0].ok());
  EXPECT_FALSE(outcomes[1].ok());
  EXPECT_TRUE(outcomes[2].ok());
  EXPECT_FALSE(outcomes[3].ok());
  EXPECT_EQ(Rows("select k, v from t order by k"),
            (std::vector<std::vector<std::string>>{{"1", "0.10"}, {"3", "2.50"}}));
}

}  // namespace
}  // namespace tarlic::test
