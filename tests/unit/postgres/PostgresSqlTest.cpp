// The statement text as the PostgreSQL driver sends it: "?" numbered $1..$n outside
// constants, quoted names, dollar quotes and comments; and the columns that placeholders
// stand for, whose numeric scales decide which values fit.
#include <gtest/gtest.h>

#include "drivers/postgres/PostgresParamTargets.h"
#include "drivers/postgres/PostgresSql.h"

namespace tarlic::driver::postgres {
namespace {

TEST(PostgresSql, PlaceholdersAreNumberedOutsideQuotesAndComments) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Numbering starts at $1 whatever the text already holds, so an existing $1 is neither counted
  // nor changed. The scanner has to know where a quoted part ends: '''' is a complete constant,
  // and the ? after it is numbered, while E'\'?' goes on past the escaped quote. A $tag$ closes
  // only at the same tag, the $ in a$b opens nothing, and block comments nest.
  for (const Case& c : {
           Case{"select ? , ?", "select $1 , $2"},
           Case{"select '?', ''''||?, \"a?\" from t where x = ?",
                "select '?', ''''||$1, \"a?\" from t where x = $2"},
           Case{"select E'\\'?' || ?", "select E'\\'?' || $1"},
           Case{"select $$ ? $$, $tag$ ?'$ $tag$, ?", "select $$ ? $$, $tag$ ?'$ $tag$, $1"},
           Case{"select a$b, ? -- ?\n, /* ? /* ? */ ? */ ?",
                "select a$b, $1 -- ?\n, /* ? /* ? */ ? */ $2"},
           Case{"select $1, ?::int", "select $1, $1::int"},
           Case{"select 'unterminated ?", "select 'unterminated ?"},
       })
    EXPECT_EQ(NumberPlaceholders(c.in), c.out) << c.in;
}

TEST(PostgresSql, TransactionControlIsToldApart) {
  // The first word decides, in any letter case, after leading blanks and comments.
  for (const char* sql : {"BEGIN", " commit", "/* x */ rollback to savepoint a", "savepoint a",
                          "release a", "end", "abort", "start transaction"})
    EXPECT_TRUE(ControlsTransaction(sql)) << sql;
  // The same words inside a constant or as a table name do not count.
  for (const char* sql : {"insert into t values (1)", "select 'commit'", "update begin set a = 1"})
    EXPECT_FALSE(ControlsTransaction(sql)) << sql;
}

TEST(PostgresParamTargets, TheColumnEachPlaceholderStandsFor) {
  struct Case {
    const char* sql;
    size_t count;
    const char* table;
    std::vector<std::string> columns;
  };
  // An unquoted column is folded to lower case and a quoted one kept, while the table stays as
  // written. A placeholder inside an expression, call or cast, or compared with a qualified name,
  // gets "". In a second row the columns start over, so $3 stands for a again.
  for (const Case& c : {
           Case{"insert into T\r\n(ID,\"Name\",c)\r\nvalues\r\n($1,$2,$3)",
                3,
                "T",
                {"id", "Name", "c"}},
           Case{"INSERT INTO s.t (a, b, c) VALUES ($1, $2 + 1, f($3)) RETURNING a",
                3,
                "s.t",
                {"a", "", ""}},
           Case{"insert into t (a, b) values ($1, $2), ($3, 5)", 3, "t", {"a", "b", "a"}},
           Case{"update T set\r\nA = $1,\r\nB = $2 * 2\r\nwhere (ID = $3) and x.y = $4",
                4,
                "T",
                {"a", "", "id", ""}},
           Case{"delete from t where k = $1 or k = $2::numeric", 2, "t", {"k", ""}},
           Case{"select * from t where a = $1", 1, "", {""}},
           Case{"insert into t select $1", 1, "t", {""}},
       }) {
    const ParamTargets targets = FindParamTargets(c.sql, c.count);
    EXPECT_EQ(targets.table, c.table) << c.sql;
    EXPECT_EQ(targets.columns, c.columns) << c.sql;
  }
}

}  // namespace
}  // namespace tarlic::driver::postgres
