#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/CommaList.h"

namespace tarlic {
namespace {

using List = std::vector<std::string>;

struct SplitCase {
  const char* text;
  List entries;
};

class SplitCommaListTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommaListTest, GivesEntries) {
  EXPECT_EQ(SplitCommaList(GetParam().text), GetParam().entries) << "text: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommaListTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"A", {"A"}},
                      SplitCase{"A,B,C", {"A", "B", "C"}},
                      // Blanks and control characters separate like commas, outside quotes.
                      SplitCase{"A B\tC\r\nD", {"A", "B", "C", "D"}},
                      SplitCase{"  A , B  ", {"A", "B"}},
                      SplitCase{"DEST=SRC, NAME=FULL_NAME", {"DEST=SRC", "NAME=FULL_NAME"}},
                      // Quoted entries keep blanks and commas; a doubled quote is one quote.
                      SplitCase{"\"A B\",\"C,D\"", {"A B", "C,D"}},
                      SplitCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}}, SplitCase{"\"\"", {""}},
                      // An unclosed quote takes the rest of the text.
                      SplitCase{"A,\"B C", {"A", "B C"}},
                      // A closing quote ends the entry even when text follows directly.
                      SplitCase{"\"A\"B", {"A", "B"}},
                      // Empty entries between commas and at the very end; blanks after the last
                      // comma add none.
                      SplitCase{"A,,B", {"A", "", "B"}}, SplitCase{",A", {"", "A"}},
                      SplitCase{"A,", {"A", ""}}, SplitCase{"A ,", {"A", ""}},
                      SplitCase{"A, ", {"A"}}, SplitCase{",", {"", ""}}));

TEST(JoinCommaListTest, QuotesOnlyWhatWouldNotReadBack) {
  EXPECT_EQ(JoinCommaList({}), "");
  EXPECT_EQ(JoinCommaList({"ID"}), "ID");
  EXPECT_EQ(JoinCommaList({"ID", "CODE"}), "ID,CODE");
  EXPECT_EQ(JoinCommaList({"ORDER ID", "A,B", "x\"y", "tab\there"}),
            "\"ORDER ID\",\"A,B\",\"x\"\"y\",\"tab\there\"");
  EXPECT_EQ(JoinCommaList({"A", "", "B"}), "A,,B");
  EXPECT_EQ(JoinCommaList({""}), "\"\"");
}

TEST(JoinCommaListTest, SplitGivesTheEntriesBack) {
  const List lists[] = {
      {"A"},          {"A", "B"},   {""},           {"", ""},          {"A", ""},
      {"", "A"},      {"A B", "C"}, {"\"", "\"\""}, {"a,b", ",", " "}, {"x\ny", "\x01", "é"},
      {"A", "", "B"},
  };
  for (const List& list : lists) {
    EXPECT_EQ(SplitCommaList(JoinCommaList(list)), list) << "joined: " << JoinCommaList(list);
  }
}

}  // namespace
}  // namespace tarlic
