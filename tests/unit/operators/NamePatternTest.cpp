// The table patterns of CopyDatabase.
#include <gtest/gtest.h>

#include "operators/NamePattern.h"

namespace tarlic {
namespace {

// Matches table names against patterns: a star stands for any run of letters, even an empty one, a
// question mark for exactly one letter. The pattern must cover the whole name, and letter case
// does not count. MatchesAnyPattern applies this to a list and needs one hit.
TEST(NamePatternTest, StarsQuestionMarksAndLetterCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*", "", true},
      {"*", "ORDERS", true},
      {"", "", true},
      {"", "A", false},
      {"ORDERS", "orders", true},
      {"ORDERS", "ORDERS2", false},
      {"ORD*", "ORDER_LINES", true},
      {"ORD*", "XORDERS", false},
      {"*_LOG", "AUDIT_LOG", true},
      {"*_LOG", "AUDIT_LOGS", false},
      {"*LINE*", "ORDER_LINES", true},
      {"A*B*C", "AxxBxxBxxC", true},
      {"A*B*C", "AxxBxxCxxB", false},
      {"T?", "T1", true},
      {"T?", "T", false},
      {"T?", "T12", false},
      {"??", "ab", true},
      // "?" is one letter, also where the letter takes several bytes.
      {"Gr??e", "Größe", true},
      {"Gr?e", "Größe", false},
      {"größe", "größe", true},
      {"Order Lines", "order lines", true},
      {"**a", "a", true},
      {"*?", "", false},
  };
  for (const Case& c : cases) {
    // Names the pair, as a bare true or false would not tell which row failed.
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches);
  }
}

TEST(NamePatternTest, AnyOfSeveral) {
  EXPECT_TRUE(MatchesAnyPattern({"CUST*", "ORD*"}, "ORDERS"));
  EXPECT_FALSE(MatchesAnyPattern({"CUST*", "ORD*"}, "ITEMS"));
  // An empty list matches nothing, rather than everything.
  EXPECT_FALSE(MatchesAnyPattern({}, "ITEMS"));
}

}  // namespace
}  // namespace tarlic
