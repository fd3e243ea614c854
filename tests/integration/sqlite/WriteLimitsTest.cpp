// SQLite cuts no text and rounds no DECIMAL of its own, but a value converted for its
// column's declared type can lose digits on the way: a REAL keeps a double's digits and no
// more, an INTEGER no fraction, a BOOLEAN only 0 and 1. What would change is refused (or,
// for a number in a BOOLEAN column, kept as it is); what fits lands exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

struct LimitCase {
  const char* declared;
  Value given;
  Value lands;          // read back; null: refused
  const char* message;  // part of the refusal
};

TEST_F(SqliteTest, ValuesTheDeclaredTypeWouldChangeAreRefusedAndTheRestLandExactly) {
  const LimitCase cases[] = {
      // REAL affinity: a double's shortest digits and no more.
      {"DOUBLE", Dec("0.1"), Dbl(0.1), ""},
      {"REAL", Dec("12345678901234.568"), Dbl(12345678901234.568), ""},
      {"DOUBLE", Dec("0.12345678901234567890"), Null(),
       "column v (DOUBLE): value 0.12345678901234567890 has more digits than a REAL holds"},
      {"REAL", Int(9007199254740993), Null(), "value 9007199254740993 has more digits"},
      {"REAL", Int(9007199254740992), Dbl(9007199254740992.0), ""},
      {"FLOAT", Text("1.00000000000000000001"), Null(), "has more digits than a REAL holds"},
      {"FLOAT", Text("2.5"), Dbl(2.5), ""},
      // NUMERIC affinity keeps every digit: beyond a REAL's as the exact text.
      {"NUMERIC(38,20)", Dec("0.12345678901234567890"), Dec("0.12345678901234567890"), ""},
      {"NUMERIC(18,4)", Dbl(1.995), Dec("1.9950"), ""},
      {"NUMERIC(18,2)", Dbl(0.30000000000000004), Dec("0.30000000000000004"), ""},
      // INTEGER: no fraction.
      {"INTEGER", Dbl(2.5), Null(), "column v (INTEGER)"},
      {"INTEGER", Text("3.5"), Null(), "column v (INTEGER)"},
      {"INTEGER", Dec("100000000000000000000"), Null(), "column v (INTEGER)"},
      {"INTEGER", Dbl(3), Int(3), ""},
      {"BIGINT", Int(INT64_MIN), Int(INT64_MIN), ""},
      // A BOOLEAN takes 0 and 1 as flags; another number stays that number.
      {"BOOLEAN", Int(2), Int(2), ""},
      {"BOOLEAN", Dec("0.5"), Dbl(0.5), ""},
      {"BOOLEAN", Int(0), Bool(false), ""},
      // Text is never cut to a declared length.
      {"VARCHAR(3)", Text("abcdef   "), Text("abcdef   "), ""},
  };
  int n = 0;
  for (const LimitCase& c : cases) {
    const std::string table = "t" + std::to_string(++n);
    SCOPED_TRACE(std::string(c.declared) + " given " + Describe(c.given));
    exec("CREATE TABLE " + table + " (v " + c.declared + ")");
    auto insert = db->createStatement();
    insert->prepare("INSERT INTO " + table + " (v) VALUES (?)");
    if (!c.lands.isNull()) {
      EXPECT_EQ(insert->execute(Row{c.given}), 1);
      ExpectSameValue(scalar("SELECT v FROM " + table), c.lands, c.declared);
      continue;
    }
    try {
      insert->execute(Row{c.given});
      ADD_FAILURE() << "took it as " << Describe(scalar("SELECT v FROM " + table));
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM " + table).asInt(), 0);
  }
}

}  // namespace
}  // namespace tarlic::test
