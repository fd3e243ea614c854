// Which PostgreSQL table a script's name reaches: the current schema as the server spells it
// (not folded), and a mixed-case table named without quotes.
#include <gtest/gtest.h>

#include "PgCatalogFixture.h"

namespace tarlic::test {
namespace {

class PgTableNames : public PgSourceTest {
 protected:
  void SetUp() override {
    PgSourceTest::SetUp();
    if (!Ready()) return;
    srcPg_->Exec(
        "create table src (id integer primary key, v text);"
        "insert into src values (1, 'one'), (2, 'two');");
  }
  static bool Ready() { return !IsSkipped() && !HasFatalFailure(); }
  RunResult Move(const std::string& table) {
    return RunFromSource("Select1 \"select id, v from src order by id\";\nBatchMove1 " + table +
                         " \"\" batAppendUpdate;\n");
  }
};

// The search path names "Sales"; the folded sales beside it must stay untouched.
TEST_F(PgTableNames, TheCurrentSchemaIsTheOneTheServerReports) {
  if (!Ready()) return;
  pg_->Exec(
      "create schema \"Sales\"; create schema sales;"
      "create table \"Sales\".big2x (id integer primary key, v text);"
      "create table sales.big2x (id integer primary key, v text);"
      "alter database \"" +
      db_->name() + "\" set search_path to \"Sales\"");
  const RunResult run = Move("big2x");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(pg_->Rows("select id, v from \"Sales\".big2x order by id"), (Texts{"1|one", "2|two"}));
  EXPECT_EQ(pg_->Scalar("select count(*) from sales.big2x"), "0");
}

// The triggers switched off are those of the table in "Sales", not of the folded sales.
TEST_F(PgTableNames, TriggersOfTheCurrentSchemaAsTheServerSpellsIt) {
  if (!Ready()) return;
  pg_->Exec(
      "create schema \"Sales\"; create schema sales;"
      "create function nop() returns trigger language plpgsql as 'begin return new; end';"
      "create table \"Sales\".t (id integer);"
      "create table sales.t (id integer);"
      "create trigger upper_t before insert on \"Sales\".t for each row execute function nop();"
      "create trigger lower_t before insert on sales.t for each row execute function nop();"
      "alter database \"" +
      db_->name() + "\" set search_path to \"Sales\"");
  const RunResult run = Run("RestoreTriggers off;\nUnactivate2 t;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(pg_->Rows("select tgname, tgenabled from pg_trigger where tgname in ('upper_t', "
                      "'lower_t') order by tgname"),
            (Texts{"lower_t|O", "upper_t|D"}));
  pg_->Exec("alter table \"Sales\".t enable trigger upper_t");
}

TEST_F(PgTableNames, AMixedCaseTableNamedWithoutQuotes) {
  if (!Ready()) return;
  pg_->Exec(
      "create table \"Customer\" (id integer primary key, v text);"
      "create table customers (id integer primary key, v text)");
  const RunResult run = Move("Customer");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(pg_->Rows("select id, v from \"Customer\" order by id"), (Texts{"1|one", "2|two"}));
  // A table of the name as the server folds it is not another spelling of it.
  pg_->Exec("create table customer (id integer primary key, v text)");
  const RunResult again = Move("Customer");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  EXPECT_EQ(pg_->Scalar("select count(*) from customer"), "0");
}

}  // namespace
}  // namespace tarlic::test
