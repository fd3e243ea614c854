/*
 * Checks the text helpers that prepare names and strings for SQL: upper-casing UTF-8 names,
 * doubling quotes, trimming trailing blanks and splitting an owner from a name. Each works on
 * plain strings, so no session is needed.
 */
#include <gtest/gtest.h>

#include "dialect/SqlQuoting.h"

namespace tarlic {
namespace {

TEST(SqlQuotingTest, NamesAreUpperCasedLetterByLetter) {
  struct Case {
    const char* name;
    const char* upper;
  } cases[] = {
      {"Goods_2", "GOODS_2"},
      {"товары", "ТОВАРЫ"},
      {"ёж", "ЁЖ"},
      {"café", "CAFÉ"},
      {"a÷b", "A÷B"},                // the division sign is no letter
      {"x\xff\xc3y", "X\xff\xc3Y"},  // broken UTF-8 stays as it is
      {"日本t", "日本T"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCaseName(c.name), c.upper) << c.name;
}

TEST(SqlQuotingTest, QuotesAreDoubledInsideLiterals) {
  EXPECT_EQ(SqlStringLiteral("O'Neil"), "'O''Neil'");
  EXPECT_EQ(SqlStringLiteral(""), "''");
  // Each quote is doubled by itself, so two become four; this function adds no enclosing quotes,
  // unlike SqlStringLiteral.
  EXPECT_EQ(EscapeSqlQuotes("''"), "''''");
  EXPECT_EQ(TrimTrailingBlanks("ID   "), "ID");
  EXPECT_EQ(TrimTrailingBlanks(" A B "), " A B");
}

TEST(SqlQuotingTest, AQualifiedNameSplitsAtItsFirstDot) {
  struct Case {
    const char* text;
    // Empty optional when the text has no dot. Later dots stay in the name, so A.B.C gives A and
    // B.C.
    std::optional<std::string> owner;
    const char* name;
  } cases[] = {
      {"SCOTT.ORDERS", "SCOTT", "ORDERS"},
      {"ORDERS", std::nullopt, "ORDERS"},
      {"A.B.C", "A", "B.C"},
      {".T", "", "T"},  // an empty owner, not none
  };
  for (const Case& c : cases) {
    const QualifiedName parts = SplitQualifiedName(c.text);
    EXPECT_EQ(parts.owner, c.owner) << c.text;
    EXPECT_EQ(parts.name, c.name) << c.text;
  }
}

}  // namespace
}  // namespace tarlic
