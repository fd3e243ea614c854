// The catalogue questions that resolve a destination table on PostgreSQL, asked through a
// connection slot: the current schema, views, and the unique key a move matches rows by
// (primary key first, then the unique index with the lowest name, columns in key order).
#include <gtest/gtest.h>

#include "PgCatalogFixture.h"
#include "slots/DataModule.h"

namespace tarlic::test {
namespace {

class PgUniqueKey : public PgCatalogTest {
 protected:
  void SetUp() override {
    PgCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    unit_ = &module_.Connect(2, db_->Url());
  }

  TmDB module_;
  TMoveUnit* unit_ = nullptr;
};

TEST_F(PgUniqueKey, ThePrimaryKeyFirstThenTheUniqueIndexWithTheLowestName) {
  pg_->Exec(
      // Key columns in the key's order, not the table's.
      "create table pk_order (a int, b int, c int, primary key (c, a));"
      // A primary key wins over a unique index whose name sorts first.
      "create table pk_wins (id int, code int, constraint zz_pk primary key (id));"
      "create unique index aa_code on pk_wins (code);"
      // Without one: the lowest name; the included columns are no part of the key.
      "create table by_name (a int, b int, c int, d int);"
      "create unique index zz on by_name (a);"
      "create unique index mm on by_name (c, b) include (d);"
      // Partial indexes and indexes on expressions do not make whole rows unique.
      "create table no_key (a int, b text);"
      "create unique index a_partial on no_key (a) where a > 0;"
      "create unique index b_expr on no_key (lower(b));"
      "create table plain (a int);"
      "create schema s2;"
      "create table s2.pk_order (x int, y int primary key);"
      "create table \"Mixed\" (\"Id\" int primary key, \"Some Name\" int unique);"
      "create table \"Quoted Key\" (\"Some Name\" int, unique (\"Some Name\"));");
  struct Case {
    const char* table;
    const char* key;
  } cases[] = {
      {"pk_order", "c,a"},    {"PUBLIC.PK_ORDER", "c,a"},
      {"pk_wins", "id"},      {"by_name", "c,b"},
      {"no_key", ""},         {"plain", ""},
      {"no_such_table", ""},  {"s2.pk_order", "y"},
      {"PUBLIC.Mixed", "Id"}, {"\"Quoted Key\"", "Some Name"},
      {"a.b.c", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unit_->GetUniqueKeyFields(c.table), c.key) << c.table;
}

// A move matches rows by the key the catalogue gives: here the primary key, not the unique
// code whose index name sorts first. Matched by the code, the row of id 1 would be taken for
// a new one and refused by the primary key.
TEST_F(PgUniqueKey, AMoveMatchesRowsByThePrimaryKey) {
  pg_->Exec(
      "create table items (id int, code text, v int, constraint zz_pk primary key (id));"
      "create unique index aa_code on items (code);"
      "insert into items values (1, 'old', 10), (2, 'two', 20);");
  const std::unique_ptr<PgScratchDatabase> src = NewDatabase();
  PgConn(server_, src->name())
      .Exec(
          "create table items (id int, code text, v int);"
          "insert into items values (1, 'new', 11), (3, 'three', 30);");
  const RunResult run = RunScriptIn(TARLIC_BINARY, dir_,
                                    ConnectLine(1, *src) + ConnectLine(2, *db_) +
                                        "Select1 \"select id, code, v from items order by id\";\n"
                                        "BatchMove1 items \"\" batAppendUpdate;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(pg_->Rows("select id, code, v from items order by id"),
            (Texts{"1|new|11", "2|two|20", "3|three|30"}));
}

TEST_F(PgUniqueKey, TheCurrentSchemaAndViews) {
  pg_->Exec(
      "create table t (id int);"
      "create view v as select * from t;"
      "create schema \"Other\";"
      "create view \"Other\".w as select 1 as one;");
  EXPECT_EQ(unit_->GetCurrentSchema(), "public");
  EXPECT_TRUE(unit_->IsView("PUBLIC", "V"));
  EXPECT_TRUE(unit_->IsView("", "v"));
  EXPECT_FALSE(unit_->IsView("PUBLIC", "T"));
  EXPECT_TRUE(unit_->IsView("OTHER", "W"));
  EXPECT_FALSE(unit_->IsView("PUBLIC", "W"));
  EXPECT_FALSE(unit_->IsView("x'y", "v"));

  unit_->ExecSQL("set search_path = \"Other\", public");
  EXPECT_EQ(unit_->GetCurrentSchema(), "Other");
  EXPECT_TRUE(unit_->IsView("", "w"));
}

}  // namespace
}  // namespace tarlic::test
