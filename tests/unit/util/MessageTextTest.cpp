// What a message may carry: bytes that are no UTF-8 shown as \xNN, valid text untouched, and
// a token or value of more than 200 characters cut to its start and its length.
#include <gtest/gtest.h>

#include <string>

#include "util/MessageText.h"

namespace tarlic::test {
namespace {

TEST(ValidUtf8, EscapesEveryByteThatIsNoPartOfAValidSequence) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"Неверный номер", "Неверный номер"},
      {"\xF0\x9F\x98\x80 emoji", "\xF0\x9F\x98\x80 emoji"},
      {"caf\xE9", "caf\\xE9"},                                // Latin-1
      {"\xCD\xE5\xE2\xE5\xF0", "\\xCD\\xE5\\xE2\\xE5\\xF0"},  // Windows-1251 "Невер"
      {"\xC3", "\\xC3"},                                      // cut short at the end
      {"\xC3(", "\\xC3("},                                    // cut short inside
      {"\xC0\xAF", "\\xC0\\xAF"},                             // overlong "/"
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                    // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},           // past U+10FFFF
      {"\xFF\xFE", "\\xFF\\xFE"},
      {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
    EXPECT_TRUE(IsValidUtf8(ValidUtf8(c.in)));
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out);
  }
}

TEST(LongTokens, AreCutToTheirStartAndLengthAndOnlyThey) {
  const std::string exact(200, 'a');
  EXPECT_EQ(ShownToken(exact), exact);
  EXPECT_EQ(ShownToken(std::string(201, 'a')), std::string(197, 'a') + "... (201 characters)");
  // Characters, not bytes: 200 Cyrillic letters are shown whole, and a cut never splits one.
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "ж";
  EXPECT_EQ(ShownToken(cyrillic), cyrillic);
  std::string cut;
  for (int i = 0; i < 197; ++i) cut += "ж";
  EXPECT_EQ(ShownToken(cyrillic + "ж"), cut + "... (201 characters)");

  const std::string big(5000, 'b');
  EXPECT_EQ(CutLongTokens("found \"" + big + "\", line 3"),
            "found \"" + std::string(197, 'b') + "... (5000 characters)\", line 3");
  // Blanks and line breaks kept; short tokens and a message already cut left alone.
  const std::string message = "short  words\nand\t" + exact + " (" + big + ")";
  const std::string once = CutLongTokens(message);
  EXPECT_EQ(once, "short  words\nand\t" + exact + " (" + std::string(197, 'b') +
                      "... (5000 characters))");
  EXPECT_EQ(CutLongTokens(once), once);
  // The value of a name=value pair is the token; a long run with no short name before an
  // "=" is cut whole.
  EXPECT_EQ(CutLongTokens("ID=" + big + "; refused"),
            "ID=" + std::string(197, 'b') + "... (5000 characters); refused");
  EXPECT_EQ(CutLongTokens(big + "=x"), std::string(197, 'b') + "... (5002 characters)");
}

}  // namespace
}  // namespace tarlic::test
