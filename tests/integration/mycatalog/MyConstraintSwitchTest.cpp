// Constraint on MariaDB: a foreign key is switched off by dropping it and on by creating it
// again from the catalogue's description of it (columns and referenced columns in key order,
// the referenced table in another database, the rules), so that the catalogue reads the same
// afterwards. A key that cannot come back (rows that break it) is neither forgotten by the run
// nor lost: its statement stays in the recovery file.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "MyCatalogFixture.h"

namespace tarlic::test {
namespace {

class MyConstraintSwitch : public MyCatalogTest {
 protected:
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    parents_ = std::make_unique<MyScratchDatabase>(server_);
    MyClient(server_, parents_->name()).Exec("create table parent (id int primary key)");
    my_->Exec(
        "create table p (id int primary key, a int not null, b int not null, unique key ub (b, "
        "a));"
        "create table c (id int primary key, pa int, pb int, pid int,"
        " constraint fk_pair foreign key (pb, pa) references p (b, a) on delete cascade on "
        "update set null,"
        " constraint fk_far foreign key (pid) references `" +
        parents_->name() +
        "`.parent (id) on update no action);"
        "insert into p values (1, 10, 20)");
    before_ = ForeignKeys();
    ASSERT_EQ(before_.size(), 3u);
  }

  std::unique_ptr<MyScratchDatabase> parents_;
  Texts before_;
};

TEST_F(MyConstraintSwitch, OffAndOnAgainLeavesTheCatalogueAsItWas) {
  const RunResult run =
      Run("Constraint2 FK_PAIR off;\n"
          "Constraint2 fk_far off;\n"
          "Execute2 \"insert into c values (1, 99, 98, 7)\";\n"
          "Execute2 \"delete from c\";\n"
          "Constraint2 FK_PAIR on;\n"
          "Constraint2 fk_far on;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ForeignKeys(), before_);
  EXPECT_TRUE(RecoveryFiles().empty());
  // The statements as the log shows them: plain names as they are.
  EXPECT_TRUE(HasLines(run.lines, {"ALTER TABLE " + db_->name() +
                                   ".c ADD CONSTRAINT fk_pair FOREIGN KEY (pb, pa) REFERENCES " +
                                   db_->name() + ".p (b, a) ON DELETE CASCADE ON UPDATE SET NULL"}))
      << run.log;
  // The rules work as before: the cascade deletes the child row.
  my_->Exec("insert into c values (2, 10, 20, null); delete from p");
  EXPECT_EQ(my_->Scalar("select count(*) from c"), "0");
}

TEST_F(MyConstraintSwitch, TheEndOfRunRestoreCreatesThemAgain) {
  const RunResult run =
      Run("Constraint2 fk_pair off;\n"
          "Constraint2 fk_far off;\n"
          "Execute2 \"insert into no_such_table values (1)\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(ForeignKeys(), before_);
  EXPECT_TRUE(RecoveryFiles().empty());
}

TEST_F(MyConstraintSwitch, AKeyThatCannotComeBackStaysInTheRecoveryFile) {
  const RunResult run =
      Run("Constraint2 fk_pair off;\n"
          "Execute2 \"insert into c values (1, 99, 98, null)\";\n"
          "Constraint2 fk_pair on;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(ForeignKeys().size(), 1u);  // only fk_far
  const Texts files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  my_->Exec("delete from c");
  ASSERT_EQ(my_->RunFile(files[0]), 0);
  EXPECT_EQ(ForeignKeys(), before_);
}

}  // namespace
}  // namespace tarlic::test
