// The names and checks read from CREATE TABLE texts as sqlite_master keeps them: quotes of
// every kind, comments, constraints of columns and of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialect/SqliteTableText.h"

namespace tarlic {
namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

// pk=NAME; unique NAME(cols); fk NAME(cols)->table; check NAME:text; autoincrement.
std::string Summary(const SqliteTableText& text) {
  std::string out = "pk=" + text.primaryKeyName;
  for (const auto& u : text.uniques) out += "; unique " + u.name + "(" + Joined(u.columns) + ")";
  for (const auto& f : text.foreignKeys)
    out += "; fk " + f.name + "(" + Joined(f.columns) + ")->" + f.refTable;
  for (const auto& c : text.checks) out += "; check " + c.name + ":" + c.text;
  for (const auto& c : text.collations) out += "; collate " + c.column + ":" + c.name;
  if (text.autoincrement) out += "; autoincrement";
  return out;
}

TEST(SqliteTableTextTest, ConstraintNamesChecksAndAutoincrement) {
  const struct {
    const char* sql;
    const char* summary;
  } cases[] = {
      {"CREATE TABLE t (id integer primary key autoincrement, v text)", "pk=; autoincrement"},
      {"CREATE TABLE \"a \"\"b\"\"\" ([my col] int constraint \"pk \"\"x\"\"\" primary key, "
       "`c``d` int constraint u1 unique)",
       "pk=pk \"x\"; unique u1(c`d)"},
      // A name given to NOT NULL or DEFAULT is no name of the constraints after it.
      {"create table t (a int constraint nn not null unique, b int constraint d default 5 "
       "references p)",
       "pk=; unique (a); fk (b)->p"},
      {"create table t (a, b, -- unique (x)\n /* check (y) */ constraint \"Two\" unique (b "
       "collate nocase, a desc), foreign key (a, b) references \"P q\" (x, y) on delete "
       "cascade, constraint fk2 foreign key (b) references r)",
       "pk=; unique Two(b,a); fk (a,b)->P q; fk fk2(b)->r"},
      {"create table t (a int check (a > 0 and a in (1, 2)), b text default 'check (no)', "
       "constraint ck check ((b <> ')')), primary key (a, b))",
       "pk=; check :(a > 0 and a in (1, 2)); check ck:((b <> ')'))"},
      {"create table t (a int, constraint key primary key (a)) without rowid", "pk=key"},
      {"create table t (a int generated always as (a + 1) stored, b)", "pk="},
      {"create table t (\"A\" text constraint c collate \"NoCase\" unique, b text collate rtrim, "
       "unique (b collate binary))",
       "pk=; unique (A); unique (b); collate A:NoCase; collate b:rtrim"},
  };
  for (const auto& c : cases) EXPECT_EQ(Summary(ReadSqliteTableText(c.sql)), c.summary) << c.sql;
}

}  // namespace
}  // namespace tarlic
