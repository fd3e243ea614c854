// The pieces of text table definitions are read from and written with: constant defaults as
// catalogues keep them, the names a copy's constraints and indexes get, UTF-16 lengths and
// the digits of integer ranges.
#include <gtest/gtest.h>

#include "dialect/SchemaText.h"

namespace tarlic {
namespace {

// ConstantDefault drops blanks and outer parentheses, then accepts one whole number or one whole
// quoted string. " ( +2.50 ) " gives 2.50 without its plus sign, and N before a string is dropped.
// Whatever remains after the constant, as in 'a' || 'b', makes it no constant.
TEST(SchemaTextTest, ConstantDefaults) {
  using K = ColumnDefault::Kind;
  const struct {
    const char* text;
    // An empty string is a constant with an empty value, which must stay apart from nullopt, the
    // answer for text that is no constant.
    std::optional<ColumnDefault> constant;
  } cases[] = {
      {"0", ColumnDefault{K::Number, "0"}},
      {"((-1))", ColumnDefault{K::Number, "-1"}},
      {" ( +2.50 ) ", ColumnDefault{K::Number, "2.50"}},
      {"1e-3", ColumnDefault{K::Number, "1e-3"}},
      {".5", ColumnDefault{K::Number, ".5"}},
      {"'it''s'", ColumnDefault{K::Text, "it's"}},
      {"(N'Zoë')", ColumnDefault{K::Text, "Zoë"}},
      {"''", ColumnDefault{K::Text, ""}},
      {"('(a)')", ColumnDefault{K::Text, "(a)"}},
      // Not constants.
      {"'a' || 'b'", std::nullopt},
      {"'a''", std::nullopt},
      {"(1)+(2)", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"-", std::nullopt},
      {"0x00ff", std::nullopt},
      {"NULL", std::nullopt},
      {"getdate()", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ConstantDefault(c.text), c.constant) << c.text;
  EXPECT_EQ(Unparenthesized(" ((CONVERT([date],getdate()))) "), "CONVERT([date],getdate())");
  // The first parenthesis closes after a, not at the end, so the outer two are not a pair and must
  // stay.
  EXPECT_EQ(Unparenthesized("(a) + (b)"), "(a) + (b)");
  // A parenthesis inside quotes does not count towards the pairs.
  EXPECT_EQ(Unparenthesized("(')')"), "')'");
}

// A source name that holds the table's name is kept, letter case and the mark between words aside:
// PK_ORDER_LINES fits Order Lines. An empty name is built from kind, table and columns, but a
// primary key leaves out the columns, since a table has only one.
TEST(SchemaTextTest, ObjectNames) {
  const std::vector<std::string> columns{"Code", "Region"};
  const struct {
    const char* table;
    const char* source;
    const char* kind;
    // True where names must differ across the whole schema: then code becomes Orders_code and
    // PRIMARY becomes PK_Orders. With false both stay as they are.
    bool perSchema;
    const char* name;
  } cases[] = {
      {"Orders", "PK_Orders", "PK", true, "PK_Orders"},
      {"Order Lines", "PK_ORDER_LINES", "PK", true, "PK_ORDER_LINES"},
      {"orders", "orders_pkey", "PK", true, "orders_pkey"},
      {"Orders", "PRIMARY", "PK", true, "PK_Orders"},
      {"Orders", "PRIMARY", "PK", false, "PRIMARY"},
      {"Orders", "code", "UQ", true, "Orders_code"},
      {"Orders", "Code_2", "UQ", true, "Orders_Code_2"},
      {"Orders", "code", "IX", false, "code"},
      {"Orders", "UQ_Code", "UQ", true, "UQ_Code"},
      {"Orders", "", "PK", true, "PK_Orders"},
      {"Orders", "", "UQ", true, "UQ_Orders_Code_Region"},
      {"Orders", "", "IX", false, "IX_Orders_Code_Region"},
      {"Заказы", "", "FK", true, "FK_Заказы_Code_Region"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ObjectName(c.table, c.source, c.kind, columns, c.perSchema, 128), c.name)
        << c.table << " " << c.source;

  // Cut to the server's length at a character, ending in a hash of the whole name.
  // Bytes 21 and 22 are one letter.
  const std::string cyrillic = "XИНДЕКС_ОЧЕНЬ_ДЛИННЫЙ_ДЛЯ_ORACLE";
  // An underscore and a hash of 8 characters take 9 of the 30 bytes and leave 21. Byte 21 is the
  // first half of a letter, so the cut steps back to 20 and the name ends up 29 bytes long.
  const std::string cut = ObjectName("T", cyrillic, "IX", {}, false, 30);
  EXPECT_EQ(cut.size(), 20u + 9u) << "a letter is not cut in two: " << cut;
  EXPECT_EQ(cut.substr(0, 20), cyrillic.substr(0, 20));
  EXPECT_EQ(cut[20], '_');
  // The same input must give the same name on each call, or a later statement could not refer to
  // the object.
  EXPECT_EQ(cut, ObjectName("T", cyrillic, "IX", {}, false, 30));
  // The two names share their first 20 bytes, so only the hash of the whole name keeps them apart.
  EXPECT_NE(cut, ObjectName("T", cyrillic + "2", "IX", {}, false, 30));
  // A name of exactly the allowed length is left whole.
  EXPECT_EQ(ObjectName("T", std::string(30, 'x'), "IX", {}, false, 30), std::string(30, 'x'));
}

TEST(SchemaTextTest, LengthsAndDigits) {
  EXPECT_EQ(Utf16Units(""), 0);
  EXPECT_EQ(Utf16Units("abc"), 3);
  EXPECT_EQ(Utf16Units("très"), 4);
  EXPECT_EQ(Utf16Units("日本"), 2);
  // The emoji lies beyond U+FFFF and takes a surrogate pair, so 2 units and 1 for the letter.
  EXPECT_EQ(Utf16Units("😀a"), 3);

  // Digits of the largest value: 24 bits reach 8388607 signed, 7 digits, but 16777215 unsigned, 8
  // digits. 0 bits counts as 64.
  const struct {
    int bits;
    bool isUnsigned;
    int digits;
  } cases[] = {{8, false, 3},   {8, true, 3},   {16, false, 5},  {16, true, 5},
               {24, false, 7},  {24, true, 8},  {32, false, 10}, {32, true, 10},
               {64, false, 19}, {64, true, 20}, {0, false, 19}};
  for (const auto& c : cases)
    EXPECT_EQ(IntegerDigits(c.bits, c.isUnsigned), c.digits) << c.bits << " " << c.isUnsigned;
}

}  // namespace
}  // namespace tarlic
