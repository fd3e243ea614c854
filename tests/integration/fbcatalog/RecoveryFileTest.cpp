// What is switched off on Firebird stands in the run's recovery file from before it goes off
// until it is back: a trigger's statement that makes it active, a dropped key's statement
// that re-creates it. Without a file to write, nothing is switched off.
#include <gtest/gtest.h>

#include <filesystem>

#include "CatalogFixture.h"

namespace tarlic::test {
namespace {

class RecoveryFileTest : public FirebirdSlotTest {
 protected:
  void SetUp() override {
    FirebirdSlotTest::SetUp();
    Exec("create table \"parent\" (ID integer not null primary key)");
    Exec(
        "create table T (ID integer not null primary key, P_ID integer, "
        "constraint \"fk_t\" foreign key (P_ID) references \"parent\" (ID))");
    Exec("create trigger \"t_bi\" for T active before insert as begin end");
  }

  std::string FileText() const {
    const std::string& path = switched_.Recovery.Path();
    return std::filesystem::exists(path) ? ReadFileBytes(path) : "(no file)";
  }
};

TEST_F(RecoveryFileTest, HoldsWhatIsOffUntilItIsBack) {
  const std::string db = dir_.File("catalog.fdb");
  const std::string triggerBlock =
      "-- Firebird: trigger \"t_bi\" of table T, made inactive.\n"
      "SET NAMES UTF8;\nCONNECT '" +
      db +
      "';\n"
      "alter trigger \"t_bi\" active;\nCOMMIT;\n";
  const std::string keyBlock =
      "-- Firebird: foreign key \"fk_t\" of table T, dropped.\nSET NAMES UTF8;\nCONNECT '" + db +
      "';\nALTER TABLE T ADD CONSTRAINT \"fk_t\" FOREIGN KEY (P_ID) REFERENCES \"parent\"(ID);\n"
      "COMMIT;\n";

  Unit().SwitchTrigger(Off(), "t_bi", "T", false);
  EXPECT_EQ(Scalar("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where "
                   "RDB$TRIGGER_NAME = 't_bi'"),
            "1");
  Unit().SwitchConstraint(Off(), "fk_t", false);
  const std::string both = FileText();
  EXPECT_NE(both.find("isql-fb -user USER -password PASSWORD -i FILE"), std::string::npos);
  EXPECT_NE(both.find("\n" + triggerBlock), std::string::npos) << both;
  EXPECT_NE(both.find("\n" + keyBlock), std::string::npos) << both;

  Unit().SwitchTrigger(Off(), "t_bi", "T", true);
  const std::string keyOnly = FileText();
  EXPECT_EQ(keyOnly.find("t_bi"), std::string::npos) << keyOnly;
  EXPECT_NE(keyOnly.find(keyBlock), std::string::npos) << keyOnly;

  Unit().SwitchConstraint(Off(), "fk_t", true);
  EXPECT_EQ(FileText(), "(no file)");
  EXPECT_EQ(Scalar("select count(*) from RDB$RELATION_CONSTRAINTS where "
                   "RDB$CONSTRAINT_NAME = 'fk_t'"),
            "1");
}

// A refused switch leaves nothing behind: the file names only what is really off.
TEST_F(RecoveryFileTest, ARefusedSwitchLeavesNoEntry) {
  Exec("create table F (ID integer not null primary key)");
  Exec("create table FC (ID integer, F_ID integer references F (ID) on delete cascade)");
  // The trigger the server made for the cascade cannot be switched.
  const std::string system =
      Scalar("select RDB$TRIGGER_NAME from RDB$TRIGGERS where RDB$RELATION_NAME = 'F'");
  Unit().SwitchTrigger(Off(), "t_bi", "T", false);
  const std::string before = FileText();
  EXPECT_NE(Message([&] { Unit().SwitchTrigger(Off(), system, "F", false); }), "(no error)");
  EXPECT_EQ(FileText(), before);
  Unit().SwitchTrigger(Off(), "t_bi", "T", true);
  EXPECT_EQ(FileText(), "(no file)");
}

TEST_F(RecoveryFileTest, WithoutAFileNothingIsSwitchedOff) {
  ScopedEnv nowhere("TARLIC_RECOVERY_DIR", dir_.File("no/such/folder"));
  EXPECT_NE(Message([&] { Unit().SwitchTrigger(Off(), "t_bi", "T", false); }), "(no error)");
  EXPECT_NE(Message([&] { Unit().SwitchConstraint(Off(), "fk_t", false); }), "(no error)");
  EXPECT_EQ(Scalar("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where "
                   "RDB$TRIGGER_NAME = 't_bi'"),
            "0");
  EXPECT_EQ(Scalar("select count(*) from RDB$RELATION_CONSTRAINTS where "
                   "RDB$CONSTRAINT_NAME = 'fk_t'"),
            "1");
  EXPECT_TRUE(Off().Constraints.empty());
}

}  // namespace
}  // namespace tarlic::test
