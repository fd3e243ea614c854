// Unactivate / Activate on Oracle, against the scripted server: a table written without a
// schema is found under the current schema, and the owner-qualified names the catalogue
// gives are the ones switched and matched again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedDriver.h"
#include "dialect/SwitchedOff.h"
#include "dialect/TriggerCatalog.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"

namespace tarlic::test {
namespace {

using Texts = std::vector<std::string>;

ScriptedAnswer One(Value v) {
  return ScriptedAnswer::Rows({"V"}, {{std::move(v)}});
}

TEST(OracleTriggerOperators, SwitchesTheCatalogueNamesOffAndOnAgain) {
  auto oracle = ScriptedServer::Register("oracle-9i");
  SessionScope scope;
  RunOptions()[optResult] = false;  // no log is open: keep the console quiet
  DataModule().Connect(2, "zdbc:oracle-9i:///ORCL?UID=scott;PWD=tiger");

  TTriggerKinds kinds;
  kinds.Include(tkBeforeInsert);
  kinds.Include(tkInsteadUpdate);
  oracle->ClearCalls();
  oracle->Answer(One(TextValue("SCOTT")));  // the current schema, as Oracle spells it
  oracle->Answer(One(IntValue(0)));         // T is no view
  oracle->Answer(
      ScriptedAnswer::Rows({"T", "N", "TRIGGER_TYPE", "TRIGGERING_EVENT"},
                           {{TextValue("SCOTT.T"), TextValue("SCOTT.T_BI"),
                             TextValue("BEFORE EACH ROW"), TextValue("INSERT OR UPDATE")}}));
  oracle->Answer(ScriptedAnswer::Affected(0));
  TOpUnactivate off;
  off.Connection = 2;
  off.TableName = "T";
  off.Kinds = kinds;
  off.Execute();
  EXPECT_EQ(off.TableName, "SCOTT.T");

  const Texts sql = oracle->PreparedSql();
  ASSERT_EQ(sql.size(), 4u);
  EXPECT_EQ(sql[2],
            "select OWNER || '.' || TABLE_NAME, OWNER || '.' || TRIGGER_NAME, TRIGGER_TYPE,   "
            "TRIGGERING_EVENT from SYS.ALL_TRIGGERS where TABLE_OWNER = 'SCOTT' and TABLE_NAME = "
            "'T' and STATUS = 'ENABLED' and ((TRIGGER_TYPE Like 'BEFORE%') and (TRIGGERING_EVENT "
            "Like '%INSERT%') or (TRIGGER_TYPE Like 'INSTEAD OF%') and (TRIGGERING_EVENT Like "
            "'%UPDATE%'))");
  EXPECT_EQ(sql[3], "alter trigger SCOTT.T_BI disable");
  ASSERT_EQ(scope.session().Switched->Slot(2).Triggers.size(), 1u);

  // Activate without a kind word takes every recorded trigger of the table.
  oracle->ClearCalls();
  oracle->Answer(One(TextValue("SCOTT")));
  oracle->Answer(One(IntValue(0)));
  oracle->Answer(ScriptedAnswer::Affected(0));
  TOpActivate on;
  on.Connection = 2;
  on.TableName = "T";
  on.Execute();
  const Texts again = oracle->PreparedSql();
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[2], "alter trigger SCOTT.T_BI enable");
  EXPECT_TRUE(scope.session().Switched->Slot(2).Triggers.empty());
}

}  // namespace
}  // namespace tarlic::test
