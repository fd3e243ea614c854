/*
 * Table-driven checks of the functions that read SQL text without a server: one turns named
 * placeholders into question marks and lists their names, one finds the main table, and one finds
 * the leading keyword. They share the need to tell code from literals, quoted identifiers and
 * comments, so many cases hide a colon, a question mark or a keyword inside one of those.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/SqlText.h"

namespace tarlic {
namespace {

TEST(SqlPlaceholdersTest, FindsNamesAndQuestionMarksOutsideLiteralsAndComments) {
  struct Case {
    std::string sql;
    std::string driverText;
    // One entry for each question mark that stands for a placeholder in driverText, in the same
    // order, and empty where the source already had one. Repeats stay, as in (:A,:A), which gives
    // two entries, so the entry at index i always belongs to the placeholder at index i.
    std::vector<std::string> names;
  } cases[] = {
      {"select * from T", "select * from T", {}},
      {"insert into T (A,B) values (:A,:b)", "insert into T (A,B) values (?,?)", {"A", "b"}},
      {"update T set A = ? where K = ?", "update T set A = ? where K = ?", {"", ""}},
      {"select :x, ?, :y from T", "select ?, ?, ? from T", {"x", "", "y"}},
      {"where A = :K1 and B = :k1", "where A = ? and B = ?", {"K1", "k1"}},
      // literals and quoted identifiers keep their colons and question marks
      {"select ':no', 'it''s :no ?' from T where A = :yes",
       "select ':no', 'it''s :no ?' from T where A = ?",
       {"yes"}},
      {"select \"A:B\", \"x\"\"?\" from T", "select \"A:B\", \"x\"\"?\" from T", {}},
      {"select `a:b?`, `x``:y` from T", "select `a:b?`, `x``:y` from T", {}},
      // comments too
      {"select 1 -- :no ?\nfrom T where A = :a", "select 1 -- :no ?\nfrom T where A = ?", {"a"}},
      {"select /* :no ? */ :a", "select /* :no ? */ ?", {"a"}},
      // casts, lone colons, names with $ and _ and digits
      {"select A::integer from T", "select A::integer from T", {}},
      {"select a : b, :a$b_1", "select a : b, ?", {"a$b_1"}},
      {"select :\"Quoted Name\" from T", "select ? from T", {"Quoted Name"}},
      {"values (:A,:A)", "values (?,?)", {"A", "A"}},
      // unterminated pieces run to the end without placeholders
      {"select 'open :a", "select 'open :a", {}},
      {"select /* open :a", "select /* open :a", {}},
      {"select :", "select :", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    // Adds the statement to the message of either check below, which would otherwise not tell
    // which case failed.
    SCOPED_TRACE(c.sql);
    const ParsedSql parsed = ParseSqlPlaceholders(c.sql);
    EXPECT_EQ(parsed.driverText, c.driverText);
    EXPECT_EQ(parsed.placeholders, c.names);
  }
}

TEST(SqlTextTest, TableNameIsTheFirstAfterFromIntoOrUpdate) {
  struct Case {
    const char* sql;
    // The name exactly as written, with its quotes and schema, or empty when there is none. A from
    // inside parentheses does not count: extract(year from D) is passed over and EVENTS is found,
    // and a subquery in place of a table gives an empty name, not INNER_T.
    const char* table;
  } cases[] = {
      {"select * from CUSTOMERS where (1 = 2)", "CUSTOMERS"},
      {"SELECT a FROM sch.T1 t", "sch.T1"},
      {"insert into \"Order Lines\" (a) values (1)", "\"Order Lines\""},
      {"update T set A = 1", "T"},
      {"delete from T\r\nwhere (ID = :ID)", "T"},
      {"select extract(year from D) from EVENTS", "EVENTS"},
      {"select * from (select * from INNER_T) x", ""},
      {"select 1 /* from NOT_ME */ from REAL_T", "REAL_T"},
      {"select 'from X' from Y", "Y"},
      {"select \"S\".\"T\".A from \"S\".\"T\"", "\"S\".\"T\""},
      // MySQL's back quotes, as its current database is written in front of a table.
      {"select * from `my-db`.T where (1 = 2)", "`my-db`.T"},
      {"insert into `a``b`.`T 1` (x) values (1)", "`a``b`.`T 1`"},
      {"select 1", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TableNameFromSql(c.sql), c.table) << c.sql;
}

TEST(SqlTextTest, FirstKeywordSkipsCommentsAndBlanks) {
  // The keyword comes back in upper case however it was written, so callers can compare it
  // directly.
  EXPECT_EQ(FirstSqlKeyword("  -- note\n /* x */ select 1"), "SELECT");
  EXPECT_EQ(FirstSqlKeyword("Delete from T"), "DELETE");
  // The comment runs to the end of the text and leaves no word, which gives an empty result and no
  // error.
  EXPECT_EQ(FirstSqlKeyword(" -- only a comment"), "");
}

}  // namespace
}  // namespace tarlic
