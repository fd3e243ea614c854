/*
 * Checks the text helpers by tables of inputs and exact results. Case folding and trimming work on
 * ASCII alone, so bytes above 127 pass through unchanged whatever the code page. The integer
 * parsers report bad input as an empty optional, which keeps a failure apart from a parsed 0. The
 * splitting and formatting tests fix how empty pieces and long results are handled.
 */
#include <gtest/gtest.h>

#include <climits>

#include "util/Format.h"
#include "util/Strings.h"

namespace tarlic {
namespace {

TEST(SameText, ComparesLettersWithoutCaseAndEverythingElseExactly) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Connect1", "CONNECT1", true},
      {"connect1", "Connect1", true},
      {"", "", true},
      {"Echo", "Ech", false},
      {"Echo", "Echo ", false},
      {"a_b", "A_B", true},
      {"@", "`", false},  // 0x40 / 0x60 differ by the case bit but are no letters
      {"[", "{", false},
      {"\xC0", "\xE0", false},  // bytes above 127 are compared as they are
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
  // The prefix is matched without regard to case, and a text shorter than the prefix does not
  // match.
  EXPECT_TRUE(StartsWithText("zdbc:firebird", "ZDBC:"));
  EXPECT_FALSE(StartsWithText("zd", "zdbc:"));
  EXPECT_EQ(UpperCase("abc_Z\xe4"), "ABC_Z\xe4");
  EXPECT_EQ(LowerCase("ABC_z\xc4"), "abc_z\xc4");
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01\x1f"), "x y");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\xA0x"), "\xA0x");  // above 127 is text, not a blank
}

// "\r\n" counts as one line end, while a lone "\r" or "\n" counts too. In "a\n\r\n" the "\n"
// closes "a" and the "\r\n" closes an empty line, giving two lines.
TEST(SplitLines, SplitsAtEveryLineEndWithoutAFinalEmptyLine) {
  struct Case {
    std::string_view text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\r\n", {"a", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  // Split, unlike SplitLines, keeps a final empty piece, so even an empty text gives one piece.
  EXPECT_EQ(Split("", ','), std::vector<std::string>{""});
  EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
}

// The whole text must be the number: blanks, a second sign or a fraction refuse it. 2147483648 is
// one past INT32_MAX and is refused, not wrapped.
TEST(ParseInt, AcceptsWholeDecimalNumbersThatFit) {
  struct Case {
    std::string_view text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0},
      {"500", 500},
      {"-7", -7},
      {"+7", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
  EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(ParseInt64("9223372036854775808"), std::nullopt);
}

TEST(Format, FillsPrintfTemplates) {
  EXPECT_EQ(Format("Operations executed : %d from %d. (%d %%)", 1, 3, 33),
            "Operations executed : 1 from 3. (33 %)");
  EXPECT_EQ(Format("%s", ""), "");
  // A result this long shows that the output is not cut at a fixed buffer size; the 2 counts the
  // angle brackets.
  const std::string big(100000, 'x');
  EXPECT_EQ(Format("<%s>", big.c_str()).size(), big.size() + 2);
}

}  // namespace
}  // namespace tarlic
