// Unactivate and Activate on MariaDB, where a trigger cannot be disabled: it is dropped and
// created again. What comes back must be the same trigger in every column of the catalogue
// (body, definer, sql_mode, character set, firing order), whichever way it comes back:
// Activate, the end-of-run restore, or the recovery file run by hand after a run that did
// not restore it. A trigger whose definition cannot be put in safe keeping is not dropped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "LogLines.h"
#include "MyCatalogFixture.h"
#include "ScopedEnv.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class MyTriggerSwitch : public MyCatalogTest {
 protected:
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Triggers written under different settings: a body with a backslash read literally and
    // text beyond ASCII, another definer, an order given with PRECEDES and FOLLOWS.
    my_->Exec(
        "create table fired (n int auto_increment primary key, name varchar(40));"
        "create table customers (id int primary key, v int, note varchar(40));"
        "create table other (id int);"
        "set session sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES';\n"
        "delimiter //\n"
        "create trigger t_b1 before insert on customers for each row begin "
        "set new.v = new.v + 1; set new.note = 'Grüße \\ ok'; "
        "insert into fired (name) values ('t_b1'); end//\n"
        "delimiter ;\n"
        "set session sql_mode = default;"
        "create trigger t_b2 before insert on customers for each row precedes t_b1 "
        "insert into fired (name) values ('t_b2');"
        "create trigger t_b3 before insert on customers for each row follows t_b1 "
        "insert into fired (name) values ('t_b3');"
        "create definer = `root`@`localhost` trigger t_au after update on customers for each "
        "row insert into fired (name) values ('t_au');"
        "create trigger t_bd before delete on customers for each row "
        "insert into fired (name) values ('t_bd');"
        "create trigger o_bi before insert on other for each row set new.id = new.id;");
    before_ = Triggers("customers");
    ASSERT_EQ(before_.size(), 5u);
    schema_ = "`" + db_->name() + "`";
  }

  Texts before_;
  std::string schema_;
};

TEST_F(MyTriggerSwitch, KindsSwitchOffWhatTheyNameAndActivateBringsThemBackAsTheyWere) {
  struct Case {
    const char* kinds;
    int found;
    const char* names;  // in catalogue order: timing, event, firing order
  } cases[] = {
      {"bi", 3, "t_b2,t_b1,t_b3"},
      {"au", 1, "t_au"},
      {"ai bd", 1, "t_bd"},
      {"", 5, "t_au,t_bd,t_b2,t_b1,t_b3"},
      // MySQL has no instead-of triggers.
      {"ii iu id", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    std::string kindsText = c.kinds;
    for (char& ch : kindsText)
      if (ch == ' ') ch = ',';
    const RunResult run =
        Run(std::string("Unactivate2 ") + c.kinds + " customers;\n" + "Execute2 \"select 1\";\n" +
            "Activate2 " + c.kinds + " customers;\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::string head = "Unactivated " + std::to_string(c.found) + " triggers " + kindsText +
                             " on table " + schema_ + ".CUSTOMERS in DB2";
    if (c.found > 0) {
      EXPECT_TRUE(HasLines(run.lines, {head, c.names})) << run.log;
    } else {
      EXPECT_TRUE(HasLines(run.lines, {head})) << run.log;
    }
    EXPECT_TRUE(HasLines(run.lines, {"Activated " + std::to_string(c.found) + " triggers " +
                                     kindsText + " on table " + schema_ + ".CUSTOMERS in DB2"}))
        << run.log;
    EXPECT_EQ(Triggers("customers"), before_);
    for (const std::string& line : run.lines)
      EXPECT_NE(line.rfind("Activate ", 0), 0u) << "nothing left for the end-of-run restore";
    EXPECT_TRUE(RecoveryFiles().empty());
  }
}

TEST_F(MyTriggerSwitch, SwitchedOffTriggersDoNotFireAndComeBackInTheirOrder) {
  const RunResult run =
      Run("Unactivate2 bi customers;\n"
          "Execute2 \"insert into customers (id, v) values (1, 10)\";\n"
          "Activate2 bi customers;\n"
          "Execute2 \"insert into customers (id, v) values (2, 10)\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(my_->Rows("select name from fired order by n"), (Texts{"t_b2", "t_b1", "t_b3"}));
  EXPECT_EQ(my_->Rows("select id, v, note from customers order by id"),
            (Texts{"1|10|NULL", "2|11|Grüße \\\\ ok"}));
  EXPECT_EQ(Triggers("customers"), before_);
}

TEST_F(MyTriggerSwitch, TheEndOfRunRestoreBringsThemBackAlsoAfterAFailure) {
  const Texts other = Triggers("other");
  const RunResult run =
      Run("Unactivate2 customers;\n"
          "Unactivate2 other;\n"
          "Execute2 \"insert into no_such_table values (1)\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 6 triggers from 6 (on DB2)"})) << run.log;
  EXPECT_EQ(Triggers("customers"), before_);
  EXPECT_EQ(Triggers("other"), other);
  EXPECT_TRUE(RecoveryFiles().empty());
}

// A run that ends without restoring (here: told not to; a killed run the same) leaves the
// definitions in its recovery file, which the server's client runs as it is.
TEST_F(MyTriggerSwitch, ARunThatDoesNotRestoreLeavesARecoveryFileThatBringsThemBack) {
  const RunResult run =
      Run("RestoreTriggers off;\n"
          "Unactivate2 customers;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(Triggers("customers").empty());
  const Texts files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(my_->RunFile(files[0]), 0);
  EXPECT_EQ(Triggers("customers"), before_);
}

// Two runs one after the other in one process keep a recovery file each: the second, which
// may start within the same second, neither writes over the file the first left behind nor
// removes it when its own last entry goes.
TEST_F(MyTriggerSwitch, EachRunOfAProcessKeepsItsOwnRecoveryFile) {
  ScopedEnv recoveryDir("TARLIC_RECOVERY_DIR", dir_.path().string());
  const RunResult first = RunScriptInProcess(
      dir_, ConnectLine(2, *db_) + "RestoreTriggers off;\nUnactivate2 au customers;\n", "first");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  const Texts left = RecoveryFiles();
  ASSERT_EQ(left.size(), 1u);
  const std::string kept = ReadFileBytes(left[0]);

  const RunResult second =
      RunScriptInProcess(dir_, ConnectLine(2, *db_) + "Unactivate2 bd customers;\n", "second");
  ASSERT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(RecoveryFiles(), left);
  EXPECT_EQ(ReadFileBytes(left[0]), kept);
  ASSERT_EQ(my_->RunFile(left[0]), 0);
  EXPECT_EQ(Triggers("customers"), before_);
}

TEST_F(MyTriggerSwitch, ATriggerWhoseDefinitionCannotBeKeptIsNotDropped) {
  ::setenv("TARLIC_RECOVERY_DIR", (dir_.path() / "no" / "such" / "folder").c_str(), 1);
  const RunResult run = Run("Unactivate2 bi customers;\n");
  ::unsetenv("TARLIC_RECOVERY_DIR");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Found, but none switched off: the line of names is empty.
  EXPECT_TRUE(HasLines(run.lines,
                       {"Unactivated 3 triggers bi on table " + schema_ + ".CUSTOMERS in DB2", ""}))
      << run.log;
  EXPECT_EQ(Triggers("customers"), before_);
}

TEST_F(MyTriggerSwitch, NamesFindTheirTableInAnyCaseAndDatabase) {
  MyScratchDatabase sales(server_);
  MyClient salesClient(server_, sales.name());
  salesClient.Exec(
      "create table `Orders` (id int);"
      "create trigger `Audit Me` before insert on `Orders` for each row set new.id = new.id;"
      // Two tables whose names differ only in case: the one spelled as written wins.
      "create table dup (id int);"
      "create table DUP (id int);"
      "create trigger dup_bi before insert on dup for each row set new.id = new.id;"
      "create trigger DUP_BI2 before insert on DUP for each row set new.id = new.id;");
  const std::string triggers =
      "select EVENT_OBJECT_TABLE, TRIGGER_NAME from information_schema.TRIGGERS where "
      "TRIGGER_SCHEMA = database() order by 1, 2";
  const Texts before = salesClient.Rows(triggers);
  const RunResult run = Run("RestoreTriggers off;\nUnactivate2 bi " + sales.name() +
                            ".orders;\nUnactivate2 bi " + sales.name() + ".DUP;\n");
  // The trigger operators write the table name in upper case, its database too.
  const std::string schema = UpperCase(sales.name());
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(
      run.lines, {"Unactivated 1 triggers bi on table " + schema + ".ORDERS in DB2", "Audit Me"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines,
                       {"Unactivated 1 triggers bi on table " + schema + ".DUP in DB2", "DUP_BI2"}))
      << run.log;
  EXPECT_EQ(salesClient.Rows(triggers), (Texts{"dup|dup_bi"}));
  const Texts files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(my_->RunFile(files[0]), 0);
  EXPECT_EQ(salesClient.Rows(triggers), before);
}

}  // namespace
}  // namespace tarlic::test
