// Files of SQL cut as each server's own client cuts them: one table of cases per server, each
// a text and the statements (first line, text) that come out of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialect/Dialect.h"
#include "dialect/SqlScriptSplitter.h"

namespace tarlic {
namespace {

using Cut = std::vector<std::pair<int, std::string>>;

// The expected line is where the statement's own text begins, counted from 1, after any blanks and
// comments ahead of it.
struct Case {
  const char* what;
  std::string text;
  Cut expected;
};

// Turns the splitter's statements into plain pairs, so that gtest can compare and print them. The
// rules come from the dialect of the server kind, the same ones the program gets through
// DialectFor.
Cut Split(const std::string& text, TServerKind kind) {
  Cut out;
  for (const ScriptStatement& s : SplitSqlScript(text, DialectFor(kind).ScriptRules()))
    out.emplace_back(s.line, s.text);
  return out;
}

// A failing case does not stop those after it, and its description tells which one it was.
void Check(TServerKind kind, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Split(c.text, kind), c.expected) << c.what;
}

// What every server shares: quotes and comments hide ";", comments before a statement go,
// the last statement needs no terminator, empty statements vanish.
TEST(SqlScriptSplitter, EveryServerKeepsQuotesAndCommentsWhole) {
  const std::vector<Case> cases = {
      {"strings, names and comments hold ;",
       "select 'a;b', \"c;d\" from t; -- one; 'two\n/* three; \"four */ select 1;",
       {{1, "select 'a;b', \"c;d\" from t"}, {2, "select 1"}}},
      {"doubled quotes stay inside",
       "insert into t values ('it''s; x');",
       {{1, "insert into t values ('it''s; x')"}}},
      {"a comment inside a statement stays, one before it goes",
       "-- head\n\nselect 1 -- tail; here\n, 2;\n;;\n  select 3",
       {{3, "select 1 -- tail; here\n, 2"}, {6, "select 3"}}},
      {"a comment alone is no statement", "-- nothing here;\n/* nor; here */\n", {}},
  };
  // MS SQL Server is not in the list because its scripts are cut at GO lines, not at semicolons.
  for (TServerKind kind : {skUnknown, skSQLite, skPostgreSQL, skMySQL, skInterbase, skOracle})
    Check(kind, cases);
}

// A dollar quote closes only at its own tag, so $$ inside $tag$ is plain text, and $1 is a
// parameter that opens nothing. In 'c\' the backslash is an ordinary character and the quote after
// it ends the string. The END of a CASE must not close a BEGIN ATOMIC body, while a BEGIN with a
// semicolon right after it opens no body at all.
TEST(SqlScriptSplitter, Postgresql) {
  Check(skPostgreSQL,
        {
            {"dollar quoting",
             "create function f() returns int as $$ begin return 1; end $$ language plpgsql;\n"
             "select $tag$ a $$ ; $ b $tag$, $1;",
             {{1, "create function f() returns int as $$ begin return 1; end $$ language plpgsql"},
              {2, "select $tag$ a $$ ; $ b $tag$, $1"}}},
            {"E'' strings take backslash escapes, others do not",
             "select E'a\\'; b', 'c\\'; select 2;",
             {{1, "select E'a\\'; b', 'c\\'"}, {1, "select 2"}}},
            {"nested comments",
             "/* a /* b; */ c; */ select 1; select 2",
             {{1, "select 1"}, {1, "select 2"}}},
            {"; inside parentheses",
             "create rule r as on insert to t do also (select 1; select 2);",
             {{1, "create rule r as on insert to t do also (select 1; select 2)"}}},
            {"BEGIN ATOMIC bodies with CASE",
             "create procedure p() language sql begin atomic\n  select case when true then 1 end;\n"
             "  insert into t values (1);\nend;\nselect 3;",
             {{1,
               "create procedure p() language sql begin atomic\n  select case when true then 1 "
               "end;\n  insert into t values (1);\nend"},
              {5, "select 3"}}},
            {"BEGIN as a transaction",
             "begin; insert into t values (1); commit;",
             {{1, "begin"}, {1, "insert into t values (1)"}, {1, "commit"}}},
        });
}

TEST(SqlScriptSplitter, Mysql) {
  Check(skMySQL,
        {
            {"DELIMITER",
             "DELIMITER //\ncreate procedure p() begin select 1; select 2; end //\n"
             "DELIMITER ;\nselect 3;",
             {{2, "create procedure p() begin select 1; select 2; end"}, {4, "select 3"}}},
            {"compound bodies keep their ; without DELIMITER",
             "create trigger t before insert on x for each row begin\n"
             "  if new.a > 0 then set new.b = 1; end if;\n"
             "  case new.a when 1 then set new.c = 2; else set new.c = 3; end case;\n"
             "end;\nselect 4;",
             {{1,
               "create trigger t before insert on x for each row begin\n"
               "  if new.a > 0 then set new.b = 1; end if;\n"
               "  case new.a when 1 then set new.c = 2; else set new.c = 3; end case;\nend"},
              {5, "select 4"}}},
            {"a trigger of one statement ends at its ;",
             "create trigger t before insert on x for each row set new.a = 1; select 5",
             {{1, "create trigger t before insert on x for each row set new.a = 1"},
              {1, "select 5"}}},
            {"backslash escapes, back quotes, # and -- comments",
             "select 'a\\';b', `c;d`; # x; 'y\nselect 1--1;\nselect 2; -- z; 'w\n",
             {{1, "select 'a\\';b', `c;d`"}, {2, "select 1--1"}, {3, "select 2"}}},
            {"executable comments are statements",
             "/*!40101 SET NAMES utf8 */;\n/* plain; */ select 1;",
             {{1, "/*!40101 SET NAMES utf8 */"}, {2, "select 1"}}},
        });
}

// SET TERM is itself ended by the terminator in force before it, hence "SET TERM ; ^" to go back.
// Semicolons of the declarations ahead of BEGIN belong to the body already. Dialect 3 is dropped,
// but dialect 1 is passed on, as it changes how later statements are read. A q'{ string ends only
// at }', so the quote after a is part of its text.
TEST(SqlScriptSplitter, Firebird) {
  Check(skInterbase,
        {
            {"SET TERM",
             "SET TERM ^ ;\ncreate trigger t for x before insert as begin new.a = 1; end^\n"
             "execute block as begin insert into x values (1); end^\nSET TERM ; ^\nselect 1 from "
             "rdb$database;",
             {{2, "create trigger t for x before insert as begin new.a = 1; end"},
              {3, "execute block as begin insert into x values (1); end"},
              {5, "select 1 from rdb$database"}}},
            {"a body keeps its ; without SET TERM, declarations ahead of BEGIN too",
             "create procedure p returns (r int) as\ndeclare variable v int;\nbegin\n  v = 1;\n"
             "  r = case when v = 1 then 2 end;\n  suspend;\nend;\nalter trigger t inactive;",
             {{1,
               "create procedure p returns (r int) as\ndeclare variable v int;\nbegin\n  v = 1;\n"
               "  r = case when v = 1 then 2 end;\n  suspend;\nend"},
              {8, "alter trigger t inactive"}}},
            {"isql's own commands that change nothing here are left out",
             "SET SQL DIALECT 3;\nset  autoddl\ton;\nset sql dialect 1;\ncommit work;",
             {{3, "set sql dialect 1"}, {4, "commit work"}}},
            {"q'' strings",
             "select q'{a'; b}' from rdb$database; select 2 from rdb$database;",
             {{1, "select q'{a'; b}' from rdb$database"}, {1, "select 2 from rdb$database"}}},
        });
}

TEST(SqlScriptSplitter, Sqlite) {
  Check(skSQLite,
        {
            {"BEGIN ... END of CREATE TRIGGER",
             "create temp trigger t after insert on x begin\n  insert into y values (1);\n"
             "  update y set a = case when 1 then 2 end;\nend;\nbegin; select [a;b], `c;d`; end;",
             {{1,
               "create temp trigger t after insert on x begin\n  insert into y values (1);\n"
               "  update y set a = case when 1 then 2 end;\nend"},
              {5, "begin"},
              {5, "select [a;b], `c;d`"},
              {5, "end"}}},
        });
}

// A PL/SQL unit keeps its final semicolon, which is part of the block's syntax, while a plain
// select loses the one that only ended it. The slash line goes into neither, yet it counts as a
// line: the select after it starts on 6.
TEST(SqlScriptSplitter, OracleAndMssql) {
  Check(skOracle,
        {
            {"PL/SQL units end at a / line",
             "create or replace procedure p as\nbegin\n  null;\nend;\n/\nselect 1 from dual;\n"
             "begin\n  p;\nend;\n/\n",
             {{1, "create or replace procedure p as\nbegin\n  null;\nend;"},
              {6, "select 1 from dual"},
              {7, "begin\n  p;\nend;"}}},
        });
  // A semicolon does not cut here, so one batch can hold several statements. GO counts in either
  // letter case and with blanks around it, and the last batch needs none after it.
  Check(skMSSQL, {
                     {"batches between GO lines",
                      "create table t (a int); insert into [t;] values (1)\ngo\n"
                      "create procedure p as select 1; select 2\n  GO  \nselect 3",
                      {{1, "create table t (a int); insert into [t;] values (1)"},
                       {3, "create procedure p as select 1; select 2"},
                       {5, "select 3"}}},
                 });
}

// A file that cannot be cut to its end names the line where the trouble opened.
TEST(SqlScriptSplitter, UnclosedTextNamesItsLine) {
  const struct {
    TServerKind kind;
    std::string text;
    int line;
  } cases[] = {
      {skPostgreSQL, "select 1;\nselect 'open;\nselect 2;", 2},
      {skPostgreSQL, "select 1;\n\nselect $x$ never closed", 3},
      {skSQLite, "select 1; /* open\n", 1},
      {skMySQL, "select 1;\nDELIMITER \n", 2},
      {skInterbase, "select 1 from rdb$database;\nset term ;\n", 2},
  };
  for (const auto& c : cases) {
    try {
      // The result is not used; this call has to throw.
      SplitSqlScript(c.text, DialectFor(c.kind).ScriptRules());
      // Reached only when nothing was thrown. It records the failure and lets the other cases run.
      ADD_FAILURE() << c.text;
    } catch (const SqlScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace tarlic
