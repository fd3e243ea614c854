// A foreign key switched off by Constraint is dropped, and comes back with its definition
// (its columns paired as they were, the referenced table, the rules) when the script switches
// it on or when the run ends, on every server whose catalogue the program reads keys from.
// The catalogue is compared before and after, and the key is made to show that it holds and
// acts again.
#include <optional>
#include <string>
#include <vector>

#include "CatalogFixture.h"

namespace tarlic::test {
namespace {

class CatalogForeignKeyTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    if (!Ready()) return;
    Exec(*dst_, Hooks().KeyedTables());
    before_ = Keys();
    ASSERT_FALSE(before_.empty());
  }

  Texts Keys() const { return Rows(*dst_, Hooks().ForeignKeyCatalog()); }

  // The catalogue's rows of every key but `name`.
  Texts KeysBut(const std::string& name) const {
    Texts keys = before_;
    std::erase_if(keys, [&](const std::string& row) {
      return row.find(B().Unquoted(name)) != std::string::npos;
    });
    return keys;
  }

  // Fails unless the statement is refused.
  void ExpectRefused(const std::string& sql) const { EXPECT_ANY_THROW(Exec(*dst_, {sql})) << sql; }

  Texts before_;
};

TEST_P(CatalogForeignKeyTest, AKeySwitchedOffAndOnComesBackWithItsDefinition) {
  // Rows that break every key while they are off prove the keys are gone; they are removed
  // before the keys come back.
  const RunResult run =
      Run("Constraint2 FK_C_P off;\n"
          "Constraint2 FK_C_P2 off;\n"
          "Constraint2 FK_E_P off;\n"
          "Execute2 \"insert into C values (1, 999, 7, 8)\";\n"
          "Execute2 \"insert into E values (1, 999)\";\n"
          "Execute2 \"delete from C\";\n"
          "Execute2 \"delete from E\";\n"
          "Constraint2 FK_C_P2 on;\n"
          "Constraint2 FK_E_P on;\n"
          "Constraint2 FK_C_P on;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Nothing left for the end of the run, and nothing refused.
  EXPECT_TRUE(LinesStartingWith(run.lines, "Ограничение").empty()) << run.log;
  EXPECT_TRUE(RecoveryFiles().empty());
  EXPECT_EQ(Keys(), before_);

  // They hold again.
  ExpectRefused("insert into E values (2, 999)");
  ExpectRefused("insert into C values (2, null, 7, 8)");
  // ZCOL goes with K1 and ACOL with K2, or this child would be refused.
  Exec(*dst_, {"insert into P values (1)", "insert into P2 values (10, 20)",
               "insert into C values (3, 1, null, null)", "insert into C values (4, null, 10, 20)",
               // The rules: an update of the parent's key cascades, a delete sets null or
               // cascades.
               "update P2 set K1 = 11"});
  EXPECT_EQ(Rows(*dst_, "select ID, P_ID, ZCOL, ACOL from C order by ID"),
            (Texts{"3|1|<null>|<null>", "4|<null>|11|20"}));
  Exec(*dst_, {"delete from P2", "delete from P"});
  EXPECT_EQ(Rows(*dst_, "select ID, P_ID, ZCOL, ACOL from C order by ID"),
            (Texts{"4|<null>|<null>|<null>"}));
}

// Keys still off when the script ends come back at the end of the run: after a script that
// went on past an error (a key switched off twice, the second time found no more; a name in
// lower case) and after one that broke off.
TEST_P(CatalogForeignKeyTest, KeysStillOffComeBackAtTheEndOfTheRun) {
  struct Case {
    const char* script;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"BreakOnError off;\n"
       "Constraint2 fk_c_p2 off;\n"
       "Constraint2 FK_E_P off;\n"
       "Constraint2 FK_E_P off;\n"
       "Constraint2 FK_C_P off;\n",
       {"Ограничение \"FK_E_P\" не найдено в БД"}},
      {"Constraint2 FK_C_P off;\n"
       "Constraint2 FK_E_P off;\n"
       "Execute2 \"insert into NO_SUCH_TABLE values (1)\";\n"
       "Constraint2 FK_C_P on;\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const RunResult run = Run(c.script);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_TRUE(HasLines(run.lines, c.lines)) << run.log;
    EXPECT_EQ(Keys(), before_);
    EXPECT_TRUE(RecoveryFiles().empty());
    ExpectRefused("insert into E values (1, 999)");
  }
}

TEST_P(CatalogForeignKeyTest, NamesOfNoKeySwitchedOffAreRefused) {
  const RunResult run =
      Run("BreakOnError off;\n"
          "Constraint2 FK_C_P on;\n"
          "Constraint2 FK_NOPE off;\n"
          // A table, and a primary key: no foreign key either.
          "Constraint2 P off;\n"
          "Constraint2 PK_P2 off;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  for (const char* line :
       {"Ограничение \"FK_C_P\" не было отключено в этом сеансе",
        "Ограничение \"FK_NOPE\" не найдено в БД", "Ограничение \"P\" не найдено в БД",
        "Ограничение \"PK_P2\" не найдено в БД"})
    EXPECT_TRUE(HasLines(run.lines, {line})) << line << "\n" << run.log;
  EXPECT_EQ(Keys(), before_);
}

// A key that cannot come back (a row breaks it) fails the run, and does not keep the other
// keys from coming back.
TEST_P(CatalogForeignKeyTest, AKeyThatCannotComeBackDoesNotStopTheOthers) {
  const RunResult run =
      Run("Constraint2 FK_C_P off;\n"
          "Constraint2 FK_E_P off;\n"
          "Constraint2 FK_C_P2 off;\n"
          "Execute2 \"insert into E values (1, 999)\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(Keys(), KeysBut("FK_E_P"));
}

// Keys switched off inside a transaction that the run leaves open come back with its rollback
// where the server's DDL is transactional, and are re-created by the restore where it is not;
// either way each comes back once, as it was. One switched off before the transaction comes
// back as usual, and the script's own failure fails the run. (Whether the restore also
// reports a key that the rollback brought back is the server's own: on Firebird it fails
// the run, on PostgreSQL it does not.)
TEST_P(CatalogForeignKeyTest, KeysSwitchedOffInsideAnOpenTransactionComeBackOnce) {
  struct Case {
    const char* script;
    std::optional<int> exitCode;  // none where it is the server's own
  };
  const Case cases[] = {
      {"StartTransaction2;\n"
       "Constraint2 FK_C_P off;\n",
       std::nullopt},
      {"Constraint2 FK_E_P off;\n"
       "StartTransaction2;\n"
       "Constraint2 FK_C_P off;\n"
       "Execute2 \"insert into NO_SUCH_TABLE values (1)\";\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const RunResult run = Run(c.script);
    if (c.exitCode) {
      EXPECT_EQ(run.exitCode, *c.exitCode) << run.log;
    }
    EXPECT_EQ(Keys(), before_) << run.log << run.out;
    ExpectRefused("insert into C values (1, 999, null, null)");
    ExpectRefused("insert into E values (1, 999)");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogForeignKeyTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
