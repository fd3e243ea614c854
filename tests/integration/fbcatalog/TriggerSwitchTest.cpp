// The trigger catalogue and switching on a real Firebird table: every kind found by its
// filter, switched off so that it no longer fires, and on again.
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "access/AccessClass.h"
#include "dialect/Dialect.h"
#include "move/MoveStatements.h"

namespace tarlic::test {
namespace {

// One trigger per kind that records its kind when it fires, and one on two events.
const char* const kTriggerNames[] = {"T_BI", "T_AI", "T_BU", "T_AU", "T_BD", "T_AD"};
const char* const kTriggerTimes[] = {"before insert", "after insert",  "before update",
                                     "after update",  "before delete", "after delete"};

class TriggerSwitchTest : public FirebirdSlotTest {
 protected:
  void SetUp() override {
    FirebirdSlotTest::SetUp();
    Exec("create table T (ID integer not null primary key, V integer)");
    Exec("create table FIRED (NAME varchar(31))");
    Exec("create table OTHER (ID integer)");
    for (int kind = 0; kind < 6; ++kind)
      Exec(std::string("create trigger ") + kTriggerNames[kind] + " for T active " +
           kTriggerTimes[kind] + " as begin insert into FIRED values ('" + kTriggerNames[kind] +
           "'); end");
    Exec("create trigger T_MULTI for T active before insert or update as begin end");
    Exec("create trigger OTHER_BI for OTHER active before insert as begin end");
  }

  std::vector<TTriggerDesc> Load(TTriggerKinds kinds) {
    std::vector<TTriggerDesc> list;
    TDataSet* rows = nullptr;
    EXPECT_TRUE(Unit().OpenQuery(DialectFor(skInterbase).TriggerCatalogSQL(kinds, "T", ""), rows));
    for (; !rows->Eof(); rows->Next()) {
      TTriggerDesc desc;
      EXPECT_TRUE(DialectFor(skInterbase).DecodeTriggerRow(rows, desc));
      list.push_back(desc);
    }
    rows->Close();
    return list;
  }

  // Runs one insert, update and delete on T; the triggers that fired, by name.
  Texts Fire() {
    Exec("delete from FIRED");
    Exec("insert into T values (1, 1)");
    Exec("update T set V = 2");
    Exec("delete from T");
    return Rows("select NAME from FIRED order by NAME");
  }
};

TEST_F(TriggerSwitchTest, EachKindIsFoundByItsFilter) {
  ASSERT_EQ(Unit().ServerKind(), skInterbase);
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kTriggerNames[kind]);
    TTriggerKinds kinds;
    kinds.Include(kind);
    const std::vector<TTriggerDesc> found = Load(kinds);
    ASSERT_EQ(found.size(), 1u);
    // Names come without the padding of the catalogue's fixed-length columns.
    EXPECT_EQ(found[0].TriggerName, kTriggerNames[kind]);
    EXPECT_EQ(found[0].TableName, "T");
    EXPECT_EQ(found[0].Kind, kind);
  }
  // Every kind named: the six of one event each; no kind named: every trigger of the table.
  EXPECT_EQ(Load(TTriggerKinds(0x1FF)).size(), 6u);
  const std::vector<TTriggerDesc> all = Load({});
  ASSERT_EQ(all.size(), 7u);
  int multi = 0;
  for (const TTriggerDesc& desc : all) {
    if (desc.TriggerName != "T_MULTI") continue;
    ++multi;
    EXPECT_FALSE(TTriggerKinds(0x1FF).Contains(desc.Kind));
  }
  EXPECT_EQ(multi, 1);
}

TEST_F(TriggerSwitchTest, SwitchedOffTriggersDoNotFireUntilSwitchedOn) {
  const Texts allFired = Fire();
  ASSERT_EQ(allFired.size(), 6u);

  const std::vector<TTriggerDesc> all = Load({});
  for (const TTriggerDesc& desc : all)
    Unit().SwitchTrigger(Off(), desc.TriggerName, desc.TableName, false);
  EXPECT_EQ(Unit().LastSQL, "alter trigger " + all.back().TriggerName + " inactive");
  EXPECT_TRUE(Load({}).empty());  // the catalogue lists enabled triggers only
  EXPECT_EQ(Rows("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'T' and "
                 "RDB$TRIGGER_INACTIVE = 1"),
            Texts{"7"});
  EXPECT_TRUE(Fire().empty());
  // Triggers of other tables are left alone.
  EXPECT_EQ(Scalar("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                   "'OTHER_BI'"),
            "0");

  for (const TTriggerDesc& desc : all)
    Unit().SwitchTrigger(Off(), desc.TriggerName, desc.TableName, true);
  EXPECT_EQ(Unit().LastSQL, "alter trigger " + all.back().TriggerName + " active");
  EXPECT_EQ(Load({}).size(), 7u);
  EXPECT_EQ(Fire(), allFired);
}

TEST_F(TriggerSwitchTest, OneKindSwitchedOffLeavesTheOthers) {
  TTriggerKinds kinds;
  kinds.Include(tkAfterUpdate);
  for (const TTriggerDesc& desc : Load(kinds))
    Unit().SwitchTrigger(Off(), desc.TriggerName, desc.TableName, false);
  EXPECT_EQ(Fire(), (Texts{"T_AD", "T_AI", "T_BD", "T_BI", "T_BU"}));
}

TEST_F(TriggerSwitchTest, ServerRefusalReachesTheCaller) {
  EXPECT_NE(Message([&] { Unit().SwitchTrigger(Off(), "NO_SUCH_TRIGGER", "T", false); }),
            "(no error)");
  EXPECT_EQ(Unit().LastSQL, "alter trigger NO_SUCH_TRIGGER inactive");
}

}  // namespace
}  // namespace tarlic::test
