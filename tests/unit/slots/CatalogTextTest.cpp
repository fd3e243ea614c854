/*
 * Tests the text helpers behind the catalogue queries: upper-casing of names beyond ASCII, quoting
 * of SQL literals and trimming of trailing blanks. They work on their argument alone, so the cases
 * need no connection and no order.
 */
#include <gtest/gtest.h>

#include "slots/CatalogText.h"

namespace tarlic {
namespace {

// A fixed offset between small and capital letters is not enough: "ё" lies 0x50 above "Ё" where
// "т" lies 0x20 above "Т", and "÷" lies 0x20 above "×" without being its small form. In the broken
// text, 0xC3 expects a continuation byte and gets "y", which must still be raised.
TEST(CatalogTextTest, NamesAreUpperCasedLetterByLetter) {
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

// EscapeSqlQuotes only doubles, so two quotes become four; SqlStringLiteral also adds the
// enclosing pair, so an empty text gives two.
TEST(CatalogTextTest, QuotesAreDoubledInsideLiterals) {
  EXPECT_EQ(SqlStringLiteral("O'Neil"), "'O''Neil'");
  EXPECT_EQ(SqlStringLiteral(""), "''");
  EXPECT_EQ(EscapeSqlQuotes("''"), "''''");
  EXPECT_EQ(TrimTrailingBlanks("ID   "), "ID");
  EXPECT_EQ(TrimTrailingBlanks(" A B "), " A B");
}

}  // namespace
}  // namespace tarlic
