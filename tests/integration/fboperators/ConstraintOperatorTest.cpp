// Constraint on a real Firebird database: the statements that drop and re-create a key as
// the log shows them, and keys with rules that not every server takes (on delete set
// default) coming back as they were. What every server shares (the end-of-run
// restore, refused names, a key that cannot come back, keys dropped inside a transaction) is
// in tests/conformance/CatalogForeignKeyTest.cpp.
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"

namespace tarlic::test {
namespace {

// FK_C_P2 pairs its columns against the primary key in an order that sorts differently by
// name, so a re-created key with unpaired or re-sorted columns would show.
const std::vector<std::string> kSchema = {
    "create table P (ID integer not null primary key)",
    "create table P2 (K1 integer not null, K2 integer not null, "
    "constraint PK_P2 primary key (K1, K2))",
    "create table C (ID integer not null primary key, P_ID integer default 0, ZCOL integer, "
    "ACOL integer, "
    "constraint FK_C_P foreign key (P_ID) references P (ID) on delete cascade, "
    "constraint FK_C_P2 foreign key (ZCOL, ACOL) references P2 (K1, K2) "
    "on update cascade on delete set null)",
    "create table D (ID integer not null primary key, P_ID integer default 0, "
    "constraint FK_D_P foreign key (P_ID) references P (ID) on update set null "
    "on delete set default)",
    "create table E (ID integer not null primary key, P_ID integer, "
    "constraint FK_E_P foreign key (P_ID) references P (ID))",
};

class ConstraintOperator : public FbOperatorsTest {
 protected:
  void SetUp() override {
    auto db = Create("dst.fdb");
    db->ExecAll(kSchema);
    before_ = db->ForeignKeys();
    ASSERT_EQ(before_.size(), 4u);
  }

  std::string Script(const std::string& body) const { return ConnectLine(2, "dst.fdb") + body; }

  std::vector<std::string> before_;
};

TEST_F(ConstraintOperator, OffDropsTheKeyAndOnRecreatesItAsItWas) {
  // Rows that break every key while they are off prove the keys are gone; they are removed
  // before the keys come back.
  const RunResult run =
      Run(Script("Constraint2 FK_C_P off;\n"
                 "Constraint2 FK_C_P2 off;\n"
                 "Constraint2 FK_D_P off;\n"
                 "Constraint2 FK_E_P off;\n"
                 "Execute2 \"insert into C values (1, 999, 7, 8)\";\n"
                 "Execute2 \"insert into D values (1, 999)\";\n"
                 "Execute2 \"insert into E values (1, 999)\";\n"
                 "Execute2 \"delete from C\";\n"
                 "Execute2 \"delete from D\";\n"
                 "Execute2 \"delete from E\";\n"
                 "Constraint2 FK_C_P2 on;\n"
                 "Constraint2 FK_C_P on;\n"
                 "Constraint2 FK_D_P on;\n"
                 "Constraint2 FK_E_P on;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Each statement writes the statement that switched the key.
  EXPECT_TRUE(HasLines(run.lines, {"ALTER TABLE C DROP CONSTRAINT FK_C_P"})) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"ALTER TABLE C DROP CONSTRAINT FK_C_P2"})) << run.log;
  const std::vector<std::string> adds = LinesStartingWith(run.lines, "ALTER TABLE C ADD");
  ASSERT_EQ(adds.size(), 2u) << run.log;
  EXPECT_TRUE(adds[0].starts_with(
      "ALTER TABLE C ADD CONSTRAINT FK_C_P2 FOREIGN KEY (ZCOL,ACOL) REFERENCES P2(K1,K2)"))
      << adds[0];
  EXPECT_TRUE(adds[1].starts_with(
      "ALTER TABLE C ADD CONSTRAINT FK_C_P FOREIGN KEY (P_ID) REFERENCES P(ID)"))
      << adds[1];
  // Nothing left for the end of the run.
  EXPECT_TRUE(LinesStartingWith(run.lines, "Ограничение").empty()) << run.log;

  auto db = Open("dst.fdb");
  EXPECT_EQ(db->ForeignKeys(), before_);
  // And they hold again.
  EXPECT_ANY_THROW(db->Exec("insert into E values (2, 999)"));
}

}  // namespace
}  // namespace tarlic::test
