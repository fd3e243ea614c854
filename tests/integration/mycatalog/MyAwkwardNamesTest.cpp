// Names that MariaDB reads as themselves only back-quoted (a back quote inside, blanks, a
// reserved word, mixed case, characters beyond ASCII, "k = k or 1") through every statement
// the dialect writes: triggers switched off and on with their definitions, foreign keys
// dropped and created again, sequences and AUTO_INCREMENT counters set; and a run killed with
// both a trigger and a key dropped leaves a recovery file that the mariadb client runs to put
// the catalogue back as it was.
#include <gtest/gtest.h>

#include <csignal>

#include "LogLines.h"
#include "MyCatalogFixture.h"
#include "RunProcess.h"

namespace tarlic::test {
namespace {

class MyAwkwardNames : public MyCatalogTest {
 protected:
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    my_->Exec(
        "create table `k = k or 1` (`order` int primary key, `Mixed Col` int, wert "
        "varchar(40));"
        "create trigger `tr``q` before insert on `k = k or 1` for each row "
        "set new.`Mixed Col` = new.`order` + 1;"
        "create trigger `Größe` before insert on `k = k or 1` for each row follows `tr``q` "
        "set new.wert = 'ä';"
        "create trigger `select` before update on `k = k or 1` for each row "
        "set new.wert = 'u';"
        "create table `child tab` (id int primary key, `ref` int, ref2 int,"
        " constraint `fk ``odd`` name` foreign key (`ref`) references `k = k or 1` (`order`)"
        " on delete cascade,"
        " constraint `Select` foreign key (ref2) references `k = k or 1` (`order`));");
    triggers_ = Triggers("k = k or 1");
    ASSERT_EQ(triggers_.size(), 3u);
    keys_ = ForeignKeys();
    ASSERT_EQ(keys_.size(), 2u);
  }

  Texts triggers_;
  Texts keys_;
};

TEST_F(MyAwkwardNames, TriggersAndKeysGoOffAndComeBackAsTheyWere) {
  const RunResult run =
      Run("Unactivate2 \"`k = k or 1`\";\n"
          "Constraint2 \"`fk ``odd`` name`\" off;\n"
          "Constraint2 \"`Select`\" off;\n"
          "Execute2 \"insert into `child tab` values (1, 999, 999)\";\n"
          "Execute2 \"delete from `child tab`\";\n"
          "Execute2 \"insert into `k = k or 1` values (5, 0, 'x')\";\n"
          "Activate2 bi ai bu au bd ad \"`k = k or 1`\";\n"
          "Constraint2 \"`fk ``odd`` name`\" on;\n"
          "Constraint2 \"`Select`\" on;\n"
          "Execute2 \"insert into `k = k or 1` values (6, 0, 'y')\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"tr`q,Größe,select"})) << run.log;
  EXPECT_EQ(Triggers("k = k or 1"), triggers_);
  EXPECT_EQ(ForeignKeys(), keys_);
  EXPECT_TRUE(RecoveryFiles().empty());
  // Row 5 went in with the triggers off, row 6 with them on again.
  EXPECT_EQ(my_->Rows("select * from `k = k or 1` order by 1"), (Texts{"5|0|x", "6|7|ä"}));
  // The keys hold again, with their rules.
  my_->Exec("insert into `child tab` values (1, 6, 6); delete from `k = k or 1` where `order` = 5");
  EXPECT_EQ(my_->Scalar("select count(*) from `child tab`"), "1");
}

// Killed with triggers and a key dropped: the recovery file was on the disk before each
// drop, and the client puts them back from it; a line break in a trigger's name stays in
// the file's comments and its statement.
TEST_F(MyAwkwardNames, AKilledRunLeavesARecoveryFileTheClientRuns) {
  my_->Exec(
      "delimiter //\ncreate trigger `two\nlines; drop table x` before insert on `k = k or 1` "
      "for each row precedes `tr``q` begin -- a comment the client must keep\n"
      "set new.wert = 'z'; end//\ndelimiter ;\n");
  triggers_ = Triggers("k = k or 1");
  ASSERT_EQ(triggers_.size(), 4u);
  WriteFileBytes(dir_.File("script.tls"), ConnectLine(2, *db_) +
                                              "Unactivate2 bi \"`k = k or 1`\";\n"
                                              "Constraint2 \"`fk ``odd`` name`\" off;\n"
                                              "Execute2 \"select sleep(30)\";\n");
  ProcessOptions options;
  options.workDir = dir_.path().string();
  options.args = {"script.tls", "out.log"};
  options.timeoutSeconds = 5;  // then SIGKILL, inside the sleep
  const ProcessResult killed = RunProcess(TARLIC_BINARY, options);
  ASSERT_EQ(killed.signal, SIGKILL) << killed.out;
  EXPECT_EQ(Triggers("k = k or 1").size(), 1u);
  EXPECT_EQ(ForeignKeys().size(), 1u);

  const Texts files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(ReadFileBytes(files[0]).find("run this file with mariadb --comments"),
            std::string::npos);
  ASSERT_EQ(my_->RunFile(files[0]), 0) << ReadFileBytes(files[0]);
  EXPECT_EQ(Triggers("k = k or 1"), triggers_) << ReadFileBytes(files[0]);
  EXPECT_EQ(ForeignKeys(), keys_) << ReadFileBytes(files[0]);
}

// A trigger written by a latin1 client on a table whose name is beyond ASCII comes back: the
// statement that creates it again goes as utf8mb4, names and all.
TEST_F(MyAwkwardNames, ALatin1TriggerOnANameBeyondAsciiComesBack) {
  my_->Exec(
      "set names latin1; create table `Z\xe4hler` (id int);"
      "create trigger `t\xe4` before insert on `Z\xe4hler` for each row set new.id = new.id + 1");
  const Texts before = Triggers("Zähler");
  ASSERT_EQ(before.size(), 1u);
  ASSERT_TRUE(before[0].find("|latin1|") != std::string::npos) << before[0];
  const RunResult run = Run("Unactivate2 \"`Zähler`\";\nActivate2 bi \"`Zähler`\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"tä"})) << run.log;
  const Texts after = Triggers("Zähler");
  ASSERT_EQ(after.size(), 1u);
  // The same trigger but for the character set it was created under.
  auto body = [](const std::string& row) {
    return row.substr(0, row.find("|latin1|")).substr(0, row.find("|utf8mb4|"));
  };
  EXPECT_EQ(body(after[0]), body(before[0]));
}

class MyAwkwardGenerators : public MyCatalogTest {};

TEST_F(MyAwkwardGenerators, SequencesAndCountersWithAwkwardNamesAreSet) {
  MyScratchDatabase source(server_);
  MyClient sourceMy(server_, source.name());
  const std::string ddl =
      "create sequence `seq``x y` nocache;"
      "create sequence `Select` nocache;"
      "create table `Zähler tab` (`order` int auto_increment primary key);";
  sourceMy.Exec(ddl +
                "select nextval(`seq``x y`), nextval(`seq``x y`);"
                "select setval(`Select`, 40);"
                "insert into `Zähler tab` values (120)");
  my_->Exec(ddl);
  const RunResult run =
      RunScriptIn(TARLIC_BINARY, dir_,
                  ConnectLine(1, source) + ConnectLine(2, *db_) + "SyncGenerators1 \"*\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(
      run.lines, {"Syncronize 3 generators:", "Select(40), `seq``x y`(2), `Zähler tab`(120)"}))
      << run.log;
  EXPECT_EQ(my_->Scalar("select nextval(`seq``x y`)"), "3");
  EXPECT_EQ(my_->Scalar("select nextval(`Select`)"), "41");
  my_->Exec("insert into `Zähler tab` values ()");
  EXPECT_EQ(my_->Scalar("select max(`order`) from `Zähler tab`"), "121");
}

}  // namespace
}  // namespace tarlic::test
