/*
 * Checks the word tables that operators use to read their arguments and the text made from a set
 * of trigger kinds. MatchWord turns a token into its index in a table, and for batch modes
 * BatchModeValues turns that index into the mover's number.
 */
#include <gtest/gtest.h>

#include "operators/ArgumentParsing.h"

namespace tarlic {
namespace {

TEST(MatchWordTest, FirstEqualWordIgnoringCase) {
  const struct {
    const char* token;
    int index;
  } cases[] = {
      {"batAppend", 0}, {"BATAPPEND", 0},         {"batupdate", 1}, {"batAppendUpdate", 2},
      {"batCopy", 3},   {"batDelete", 4},         {"", -1},         {"batAppend ", -1},
      {"bat", -1},      {"batAppendUpdateX", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchWord(c.token, BatchModeWords), c.index) << c.token;
  const std::string_view duplicates[] = {"a", "A", "b"};
  EXPECT_EQ(MatchWord("a", duplicates), 0);
  // An empty table is allowed and gives -1 like any other miss.
  EXPECT_EQ(MatchWord("x", {}), -1);
}

TEST(MatchWordTest, BatchModeWordsSelectTheMoverNumbering) {
  // The fourth word is batCopy (4), the fifth batDelete (3).
  EXPECT_EQ(BatchModeValues[MatchWord("batCopy", BatchModeWords)], 4);
  // batDelete is word 4 and maps to 3. A miss gives -1, which must be ruled out before indexing.
  EXPECT_EQ(BatchModeValues[MatchWord("batDelete", BatchModeWords)], 3);
  EXPECT_EQ(BatchModeValues[MatchWord("batAppendUpdate", BatchModeWords)], 2);
}

TEST(ReadOnOffTest, OnlyOnAndOffAreWords) {
  bool value = false;
  EXPECT_TRUE(ReadOnOff("ON", value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(ReadOnOff("Off", value));
  EXPECT_FALSE(value);
  value = true;
  for (const char* token : {"", "yes", "1", "onn", "o"}) {
    EXPECT_FALSE(ReadOnOff(token, value)) << token;
    EXPECT_TRUE(value) << "left alone by " << token;
  }
}

TEST(TriggerKindsTextTest, AbbreviationsInBitOrder) {
  EXPECT_EQ(TriggerKindsText(TTriggerKinds{}), "");
  // 0x1FF sets the nine lowest bits, one for each kind; 0b1001 sets bits 0 and 3, the first and
  // fourth names.
  EXPECT_EQ(TriggerKindsText(TTriggerKinds(0x1FF)), "bi,ai,bu,au,bd,ad,ii,iu,id");
  EXPECT_EQ(TriggerKindsText(TTriggerKinds(0b1001)), "bi,au");
  EXPECT_EQ(TriggerKindsText(TTriggerKinds(1u << tkInsteadDelete)), "id");
  // Bits beyond the nine kinds are no kinds.
  EXPECT_EQ(TriggerKindsText(TTriggerKinds(0xFE00)), "");
}

}  // namespace
}  // namespace tarlic
