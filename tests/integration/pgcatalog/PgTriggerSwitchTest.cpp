// Unactivate and Activate on PostgreSQL: triggers found by kind from their timing and events,
// switched off so that they no longer fire, and on again in the mode they had, by the
// operators and by the end-of-run restore; the server's own foreign-key triggers untouched.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "PgCatalogFixture.h"
#include "ScopedEnv.h"

namespace tarlic::test {
namespace {

class PgTriggerSwitch : public PgCatalogTest {
 protected:
  void SetUp() override {
    PgCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pg_->Exec(
        "create table fired (name text);"
        "create function note() returns trigger language plpgsql as "
        "$$begin insert into fired values (TG_NAME); return null; end$$;"
        "create function pass() returns trigger language plpgsql as "
        "$$begin insert into fired values (TG_NAME); return new; end$$;"
        "create table customers (id int primary key, v int);"
        "create table orders (id int, cid int references customers (id));"
        "create trigger t_bi before insert on customers for each row execute function pass();"
        "create trigger t_ai after insert on customers for each row execute function note();"
        "create trigger t_bu before update on customers for each row execute function pass();"
        "create trigger t_au after update on customers execute function note();"
        "create trigger t_bd before delete on customers for each row execute function note();"
        "create trigger t_ad after delete on customers execute function note();"
        "create trigger t_biu before insert or update on customers for each row execute "
        "function pass();"
        "create trigger t_always before insert on customers for each row execute function "
        "pass();"
        "alter table customers enable always trigger t_always;"
        "create trigger t_off before insert on customers for each row execute function pass();"
        "alter table customers disable trigger t_off;"
        "create trigger t_trunc after truncate on customers execute function note();"
        "create table other (id int);"
        "create trigger o_bi before insert on other for each row execute function pass();");
    before_ = TriggerStates("customers");
  }

  Texts before_;
};

TEST_F(PgTriggerSwitch, KindsSwitchOffWhatTheyNameAndActivateRestoresTheModes) {
  struct Case {
    const char* kinds;
    int found;
    const char* names;  // as switched off, in catalogue order
    Texts off;          // the triggers disabled between the two statements
  } cases[] = {
      {"bi", 3, "t_always,t_bi,t_biu", {"t_always", "t_bi", "t_biu"}},
      {"au", 1, "t_au", {"t_au"}},
      // A trigger on insert or update is of the update kinds as well.
      {"bu ad", 3, "t_ad,t_biu,t_bu", {"t_ad", "t_biu", "t_bu"}},
      {"ai bd", 2, "t_ai,t_bd", {"t_ai", "t_bd"}},
      // No instead-of trigger on a table.
      {"ii iu id", 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    const RunResult run = Run(std::string("Unactivate2 ") + c.kinds + " customers;\n" +
                              "Execute2 \"select 1\";\n" +  // a statement between the two
                              "Activate2 " + c.kinds + " customers;\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::string kindsText = [&] {
      std::string text = c.kinds;
      for (char& ch : text)
        if (ch == ' ') ch = ',';
      return text;
    }();
    const Texts unactivated = LinesStartingWith(run.lines, "Unactivated ");
    ASSERT_EQ(unactivated.size(), 1u);
    EXPECT_EQ(unactivated[0], "Unactivated " + std::to_string(c.found) + " triggers " + kindsText +
                                  " on table public.CUSTOMERS in DB2");
    if (c.found > 0) {
      EXPECT_TRUE(HasLines(run.lines, {unactivated[0], c.names})) << run.log;
    }
    const Texts activated = LinesStartingWith(run.lines, "Activated ");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], "Activated " + std::to_string(c.found) + " triggers " + kindsText +
                                " on table public.CUSTOMERS in DB2");
    // Everything as it was, the trigger that fires always included; nothing left for the
    // end-of-run restore.
    EXPECT_EQ(TriggerStates("customers"), before_);
    EXPECT_TRUE(LinesStartingWith(run.lines, "Activate ").empty()) << run.log;
  }
}

TEST_F(PgTriggerSwitch, SwitchedOffTriggersDoNotFire) {
  const RunResult run =
      Run("Unactivate2 bi bu customers;\n"
          "Execute2 \"insert into customers values (1, 1)\";\n"
          "Execute2 \"update customers set v = 2\";\n"
          "Activate2 bi bu customers;\n"
          "Execute2 \"insert into customers values (2, 1)\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Off: t_bi, t_bu, t_biu and t_always; the after triggers still fired for row 1.
  EXPECT_EQ(pg_->Rows("select name from fired order by name collate \"C\""),
            (Texts{"t_ai", "t_ai", "t_always", "t_au", "t_bi", "t_biu"}));
  EXPECT_EQ(TriggerStates("customers"), before_);
}

TEST_F(PgTriggerSwitch, TheEndOfRunRestoreSwitchesEverythingBackInItsMode) {
  const Texts foreignKeyTriggers = pg_->Rows(
      "select tgname || '=' || tgenabled::text from pg_trigger where tgisinternal order by 1");
  ASSERT_FALSE(foreignKeyTriggers.empty());
  const RunResult run = Run("Unactivate2 customers;\nUnactivate2 other;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Every enabled user trigger of every kind, the truncate trigger too; not the disabled one.
  EXPECT_TRUE(HasLines(run.lines, {"Unactivated 9 triggers  on table public.CUSTOMERS in DB2",
                                   "t_ad,t_ai,t_always,t_au,t_bd,t_bi,t_biu,t_bu,t_trunc"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 10 triggers from 10 (on DB2)"})) << run.log;
  EXPECT_EQ(TriggerStates("customers"), before_);
  EXPECT_EQ(TriggerStates("other"), (Texts{"o_bi=O"}));
  EXPECT_EQ(pg_->Rows("select tgname || '=' || tgenabled::text from pg_trigger where tgisinternal "
                      "order by 1"),
            foreignKeyTriggers);
}

// On PostgreSQL switching is transactional: a run that fails inside its transaction has the
// switches rolled back with it, and the restore after that must leave everything as it was.
TEST_F(PgTriggerSwitch, ARunThatFailsInsideItsTransactionLeavesEverythingAsItWas) {
  const Texts keys = ForeignKeys();
  ASSERT_EQ(keys.size(), 1u);
  const RunResult run =
      Run("StartTransaction2;\n"
          "Unactivate2 customers;\n"
          "Constraint2 orders_cid_fkey off;\n"
          "Execute2 \"insert into no_such_table values (1)\";\n"
          "Commit2;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 9 triggers from 9 (on DB2)"})) << run.log;
  EXPECT_EQ(TriggerStates("customers"), before_);
  EXPECT_EQ(ForeignKeys(), keys);
  // The only error is the script's own: the key back by the rollback is not added again.
  EXPECT_EQ(run.out.find("already exists"), std::string::npos) << run.out;
}

TEST_F(PgTriggerSwitch, NamesFindTheirTableInAnyCaseAndSchema) {
  pg_->Exec(
      "create schema \"Sales\";"
      "create table \"Sales\".\"Orders\" (id int);"
      "create trigger \"Audit Me\" before insert on \"Sales\".\"Orders\" for each row execute "
      "function pass();"
      // Two tables whose names differ only in case: the unquoted name is the lower-case one.
      "create table dup (id int);"
      "create table \"DUP\" (id int);"
      "create trigger dup_bi before insert on dup for each row execute function pass();"
      "create trigger \"DUP_BI\" before insert on \"DUP\" for each row execute function pass();");
  const RunResult off =
      Run("Unactivate2 bi Sales.Orders;\n"
          "Unactivate2 bi dup;\n");
  ASSERT_EQ(off.exitCode, 0) << off.log;
  EXPECT_TRUE(
      HasLines(off.lines, {"Unactivated 1 triggers bi on table SALES.ORDERS in DB2", "Audit Me"}))
      << off.log;
  EXPECT_TRUE(
      HasLines(off.lines, {"Unactivated 1 triggers bi on table public.DUP in DB2", "dup_bi"}))
      << off.log;
  EXPECT_TRUE(HasLines(off.lines, {"Activate 2 triggers from 2 (on DB2)", "Audit Me,dup_bi"}))
      << off.log;
  EXPECT_EQ(TriggerStates("\"Sales\".\"Orders\""), (Texts{"Audit Me=O"}));
  EXPECT_EQ(TriggerStates("dup"), (Texts{"dup_bi=O"}));
  EXPECT_EQ(TriggerStates("\"DUP\""), (Texts{"DUP_BI=O"}));

  // Within one run, the trigger is off until Activate switches it on again.
  const RunResult within =
      Run("RestoreTriggers off;\n"
          "Unactivate2 bi sales.orders;\n");
  ASSERT_EQ(within.exitCode, 0) << within.log;
  EXPECT_EQ(TriggerStates("\"Sales\".\"Orders\""), (Texts{"Audit Me=D"}));
  pg_->Exec("alter table \"Sales\".\"Orders\" enable trigger \"Audit Me\"");
}

// Two scripts run one after the other in one process, each in a session of its own: what the
// first left switched off is none of the second's business. The first ends with a trigger
// that fires always still off; by hand it comes back as an ordinary trigger. The second
// switches it off and on again and must give back the ordinary mode it found, not the mode
// the first run saw.
TEST_F(PgTriggerSwitch, ARunDoesNotSeeWhatAnEarlierRunInTheProcessSwitchedOff) {
  ScopedEnv recoveryDir("TARLIC_RECOVERY_DIR", dir_.path().string());
  const RunResult first = RunScriptInProcess(
      dir_, ConnectLine(2, *db_) + "RestoreTriggers off;\nUnactivate2 bi customers;\n", "first");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  EXPECT_EQ(pg_->Scalar("select tgenabled from pg_trigger where tgname = 't_always'"), "D");
  pg_->Exec("alter table customers enable trigger t_always");

  const RunResult second = RunScriptInProcess(
      dir_, ConnectLine(2, *db_) + "Unactivate2 bi customers;\nActivate2 bi customers;\n",
      "second");
  ASSERT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(pg_->Scalar("select tgenabled from pg_trigger where tgname = 't_always'"), "O");
}

}  // namespace
}  // namespace tarlic::test
