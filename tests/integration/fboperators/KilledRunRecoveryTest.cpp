// A run killed (kill -9) while triggers are off and foreign keys are dropped: its recovery
// file, run as it stands with Firebird's own client (isql-fb -i), gives the database back
// the triggers switched on and the keys exactly as they were.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"
#include "RunProcess.h"
#include "ScriptRun.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kIsql = "/usr/bin/isql-fb";

// Plain names and names only double quotes give, keys of one and of two columns, with rules
// and with an index of their own.
const Texts kSchema = {
    "create table P (ID integer not null primary key)",
    "create table P2 (K1 integer not null, K2 integer not null, "
    "constraint PK_P2 primary key (K1, K2))",
    "create table \"parent\" (\"Id\" integer not null primary key)",
    "create table T (ID integer not null primary key, P_ID integer, ZCOL integer, ACOL integer, "
    "\"par id\" integer, "
    "constraint FK_T_P foreign key (P_ID) references P (ID) on delete cascade, "
    "constraint FK_T_P2 foreign key (ZCOL, ACOL) references P2 (K1, K2) "
    "on update cascade on delete set null using desc index IX_T_P2, "
    "constraint \"fk_lower\" foreign key (\"par id\") references \"parent\" (\"Id\") "
    "on update set null)",
    "create trigger T_BI for T active before insert as begin end",
    "create trigger \"trg_lower\" for T active after update as begin end",
    "create trigger T_OFF for T inactive before delete as begin end",
};

class KilledRun : public FbOperatorsTest {
 protected:
  // The foreign keys with their columns and rules, and the indices behind them.
  static Texts Catalogue(FbDb& db) {
    Texts state = db.ForeignKeys();
    for (const Row& row : db.Query("select RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$FOREIGN_KEY, "
                                   "coalesce(RDB$INDEX_TYPE, 0) from RDB$INDICES where "
                                   "RDB$FOREIGN_KEY is not null order by 1")) {
      std::string line = "index";
      for (const Value& v : row) line += " " + std::string(Trim(v.asText()));
      state.push_back(line);
    }
    return state;
  }
};

TEST_F(KilledRun, ItsRecoveryFileRunByIsqlRestoresTriggersAndKeys) {
  ASSERT_TRUE(std::filesystem::exists(kIsql)) << "firebird3.0-utils is needed";
  Texts keysBefore;
  Texts triggersBefore;
  {
    auto db = Create("dst.fdb");
    db->ExecAll(kSchema);
    keysBefore = Catalogue(*db);
    triggersBefore = db->TriggerStates("T");
  }
  ASSERT_EQ(keysBefore.size(), 6u);
  ASSERT_EQ(triggersBefore, (Texts{"T_BI=0", "T_OFF=1", "trg_lower=0"}));

  // The run waits for more statements on a console that never sends any: killed there, it
  // has switched everything off and restored nothing.
  const std::string script = ConnectLine(2, "dst.fdb") +
                             "Unactivate2 T;\n"
                             "Constraint2 FK_T_P off;\n"
                             "Constraint2 FK_T_P2 off;\n"
                             "Constraint2 fk_lower off;\n"
                             "In Con;\n";
  const ProcessResult killed =
      RunScriptKilledAt(TARLIC_BINARY, dir_, script, "DROP CONSTRAINT \"fk_lower\"");
  ASSERT_EQ(killed.signal, SIGKILL) << ReadFileBytes(dir_.File("out.log"));
  {
    auto db = Open("dst.fdb");
    EXPECT_TRUE(db->ForeignKeys().empty());
    EXPECT_EQ(db->TriggerStates("T"), (Texts{"T_BI=1", "T_OFF=1", "trg_lower=1"}));
  }

  const Texts files = RecoveryFilesIn(dir_);
  ASSERT_EQ(files.size(), 1u);
  ProcessOptions isql;
  isql.workDir = dir_.path().string();
  isql.args = {"-user", "SYSDBA", "-password", kPassword, "-i", files[0]};
  const ProcessResult restored = RunProcess(kIsql, isql);
  EXPECT_EQ(restored.exitCode, 0) << restored.out << restored.err << ReadFileBytes(files[0]);

  auto db = Open("dst.fdb");
  EXPECT_EQ(Catalogue(*db), keysBefore) << ReadFileBytes(files[0]);
  EXPECT_EQ(db->TriggerStates("T"), triggersBefore) << ReadFileBytes(files[0]);
}

}  // namespace
}  // namespace tarlic::test
