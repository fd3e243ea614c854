// How names written in a script reach PostgreSQL's catalogue queries: split at the right
// dots, folded as the server folds them, and never outside a quoted identifier or a string
// constant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialect/Dialect.h"
#include "dialect/PgNames.h"

namespace tarlic {
namespace {

TEST(PgNamesTest, NamesSplitAtDotsOutsideQuotes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;  // read, written
  } cases[] = {
      {"customers", {{"customers", "customers"}}},
      {"PUBLIC.Customers", {{"public", "PUBLIC"}, {"customers", "Customers"}}},
      // A quoted part keeps its case and its dots; "" is one quote.
      {"\"My.Schema\".\"Tab\"\"le\"", {{"My.Schema", "My.Schema"}, {"Tab\"le", "Tab\"le"}}},
      {"s.\"T\"x", {{"s", "s"}, {"Tx", "Tx"}}},
      // Only ASCII letters fold, as the server folds unquoted identifiers in UTF-8.
      {"ÄBC", {{"Äbc", "ÄBC"}}},
      {"a.b.c", {{"a", "a"}, {"b", "b"}, {"c", "c"}}},
      {"", {{"", ""}}},
  };
  for (const Case& c : cases) {
    const std::vector<pg::NamePart> parts = pg::SplitName(c.name);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.name;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].read, c.parts[i].first) << c.name;
      EXPECT_EQ(parts[i].written, c.parts[i].second) << c.name;
    }
  }
}

TEST(PgNamesTest, IdentifiersAndConstantsAreQuoted) {
  const Dialect& pg = PostgresDialect();
  struct Case {
    const char* name;
    const char* sql;
  } cases[] = {
      {"orders", "orders"},                                // plain names as they are
      {"order_2", "order_2"},   {"Orders", "\"Orders\""},  // the server would fold it
      {"ORDERS", "\"ORDERS\""}, {"Order Lines", "\"Order Lines\""},
      {"user", "\"user\""},  // reserved
      {"a\"b", "\"a\"\"b\""},   {"grüße", "\"grüße\""},
      {"2x", "\"2x\""},         {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(pg.QuoteName(c.name), c.sql) << c.name;
  EXPECT_EQ(pg::Literal("O'Brien"), "'O''Brien'");
  EXPECT_EQ(pg::Literal(""), "''");
  // With a backslash an E'' constant, which reads it the same under every setting.
  EXPECT_EQ(pg::Literal("O'Brien\\"), "E'O''Brien\\\\'");
}

// The SQL text with every constant ('' or E'') taken out, so that what is left is what the
// server reads as SQL.
std::string WithoutConstants(const std::string& sql) {
  std::string out;
  for (size_t i = 0; i < sql.size(); ++i) {
    const bool escapes = sql.compare(i, 2, "E'") == 0;
    if (!escapes && sql[i] != '\'') {
      out += sql[i];
      continue;
    }
    for (i += escapes ? 2 : 1; i < sql.size(); ++i) {
      if (escapes && sql[i] == '\\') {
        ++i;
      } else if (sql[i] == '\'') {
        if (i + 1 < sql.size() && sql[i + 1] == '\'') {
          ++i;
        } else {
          break;
        }
      }
    }
    out += "''";
  }
  return out;
}

TEST(PgNamesTest, HostileNamesStayInsideConstants) {
  const std::string hostile = "x'); drop table victim; --\\";
  const std::string qualified = hostile + "." + hostile;
  std::vector<std::string> texts = {
      pg::RelationOidSql(hostile, "'r'"),
      pg::RelationOidSql(qualified, "'r'"),
      PostgresDialect().TriggerCatalogSQL(TTriggerKinds(0x1FF), hostile, hostile),
      PostgresDialect().TriggerCatalogSQL({}, hostile, ""),
  };
  for (const std::string& sql : texts) {
    ASSERT_FALSE(sql.empty());
    const std::string bare = WithoutConstants(sql);
    EXPECT_EQ(bare.find("victim"), std::string::npos) << sql;
    EXPECT_EQ(bare.find("--"), std::string::npos) << sql;
  }
}

TEST(PgNamesTest, NamesOfTooManyPartsFindNothing) {
  EXPECT_EQ(pg::RelationOidSql("a.b.c", "'r'"), "");
  EXPECT_EQ(pg::RelationOidSql("", "'r'"), "");
  EXPECT_EQ(pg::RelationOidSql("s.", "'r'"), "");
  // The trigger operators still get a query that runs, and lists nothing.
  EXPECT_NE(PostgresDialect().TriggerCatalogSQL({}, "b.c", "a"), "");
}

}  // namespace
}  // namespace tarlic
