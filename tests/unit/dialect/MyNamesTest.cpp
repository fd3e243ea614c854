// Names on MySQL and MariaDB: a name written in a script split into its parts, and names and
// texts going back into SQL so that no sql_mode reads them otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialect/MyNames.h"

namespace tarlic::my {
namespace {

TEST(MyNamesTest, SplitNameHonoursBackQuotesAndDoubleQuotes) {
  struct Case {
    const char* written;
    std::vector<std::string> parts;
  } cases[] = {
      {"orders", {"orders"}},
      {"sales.Orders", {"sales", "Orders"}},
      {"`my.db`.`a``b`", {"my.db", "a`b"}},
      {"\"Sales\".\"x\"\"y\"", {"Sales", "x\"y"}},
      {"a.b.c", {"a", "b", "c"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitName(c.written), c.parts) << c.written;
}

TEST(MyNamesTest, NamesAndTextsGoBackIntoSqlUnchangedByAnyMode) {
  EXPECT_EQ(QuoteIdent("a`b"), "`a``b`");
  EXPECT_EQ(ScriptName("plain_name"), "plain_name");
  EXPECT_EQ(ScriptName("has.dot"), "`has.dot`");
  EXPECT_EQ(SplitName(ScriptName("we`ird name")), (std::vector<std::string>{"we`ird name"}));
  // Plain ASCII stays readable; a quote, a backslash (read differently under
  // NO_BACKSLASH_ESCAPES) or anything beyond ASCII goes as hexadecimal.
  EXPECT_EQ(Literal("orders"), "'orders'");
  EXPECT_EQ(Literal("o'k"), "_utf8mb4 X'6F276B'");
  EXPECT_EQ(Literal("a\\b"), "_utf8mb4 X'615C62'");
  EXPECT_EQ(Literal("\xC3\xA9"), "_utf8mb4 X'C3A9'");
}

TEST(MyNamesTest, RelationSqlLooksInTheCurrentDatabaseOrTheNamedOne) {
  const std::string own = RelationSql("T", kTableTypes);
  EXPECT_NE(own.find("TABLE_SCHEMA = database()"), std::string::npos) << own;
  const std::string named = RelationSql("s.T", kTableTypes);
  EXPECT_NE(named.find("lower(TABLE_SCHEMA) = lower('s')"), std::string::npos) << named;
  EXPECT_EQ(RelationSql("a.b.c", kTableTypes), "");
  EXPECT_EQ(RelationSql("", kTableTypes), "");
}

}  // namespace
}  // namespace tarlic::my
