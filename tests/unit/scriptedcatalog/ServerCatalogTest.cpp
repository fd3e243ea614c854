// Constraint, trigger and generator maintenance on Oracle and MS SQL Server, checked word for
// word against a scripted server: the statements sent, the answers read, the fall-backs.
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "access/AccessClass.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/Dialect.h"
#include "move/MoveStatements.h"

namespace tarlic::test {
namespace {

// --- constraints --------------------------------------------------------------------------

const char* const kFindOrdersKey =
    "select TABLE_NAME from SYS.ALL_CONSTRAINTS where Owner = User and CONSTRAINT_NAME = "
    "'FK_ORDERS'";

TEST_F(CatalogTest, OracleConstraintOffAndOn) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  unit.SwitchConstraint(Off(1), "fk_Orders", false);
  EXPECT_EQ(unit.LastSQL, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS disable");
  EXPECT_EQ(Off(1).Constraints, Texts{"fk_Orders=1"});

  // Switched off twice: still one entry.
  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  unit.SwitchConstraint(Off(1), "FK_ORDERS", false);
  EXPECT_EQ(Off(1).Constraints, Texts{"fk_Orders=1"});

  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  unit.SwitchConstraint(Off(1), "FK_Orders", true);
  EXPECT_EQ(unit.LastSQL, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable");
  EXPECT_TRUE(Off(1).Constraints.empty());

  // Switching on one that was never switched off is no error on this server.
  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  unit.SwitchConstraint(Off(1), "FK_ORDERS", true);

  EXPECT_EQ(oracle_->PreparedSql(),
            (Texts{kFindOrdersKey, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS disable",
                   kFindOrdersKey, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS disable",
                   kFindOrdersKey, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable",
                   kFindOrdersKey, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable"}));
}

TEST_F(CatalogTest, OracleConstraintNotFound) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(OneColumn("TABLE_NAME", {}));
  EXPECT_EQ(Message([&] { unit.SwitchConstraint(Off(1), "fk_none", false); }),
            "Ограничение \"fk_none\" не найдено в БД");
  EXPECT_TRUE(Off(1).Constraints.empty());
  EXPECT_EQ(oracle_->PreparedSql().size(), 1u);
}

TEST_F(CatalogTest, OracleConstraintListFollowsWhatTheServerDid) {
  TMoveUnit& unit = Oracle();
  // A refused disable leaves the constraint on: nothing to restore later.
  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  oracle_->Answer(ScriptedAnswer::Fails("ORA-00054: resource busy"));
  EXPECT_EQ(Message([&] { unit.SwitchConstraint(Off(1), "FK_ORDERS", false); }),
            "ORA-00054: resource busy");
  EXPECT_TRUE(Off(1).Constraints.empty());

  // A refused enable leaves it off: the entry stays for the end-of-run restore.
  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  unit.SwitchConstraint(Off(1), "FK_ORDERS", false);
  oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}}));
  oracle_->Answer(ScriptedAnswer::Fails("ORA-02298: parent keys not found"));
  EXPECT_EQ(Message([&] { unit.SwitchConstraint(Off(1), "FK_ORDERS", true); }),
            "ORA-02298: parent keys not found");
  EXPECT_EQ(Off(1).Constraints, Texts{"FK_ORDERS=1"});
  EXPECT_EQ(unit.LastSQL, "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable");
}

TEST_F(CatalogTest, ConstraintsOnOtherServersAreRefused) {
  TMoveUnit& unit = MSSQL();
  EXPECT_EQ(Message([&] { unit.SwitchConstraint(Off(2), "FK_X", false); }),
            "Не известный тип БД 2");
  EXPECT_EQ(Message([&] { unit.SwitchConstraint(Off(2), "FK_X", true); }), "Не известный тип БД 2");
  EXPECT_TRUE(mssql_->Calls().empty());

  TMoveUnit idle;
  EXPECT_EQ(Message([&] { idle.SwitchConstraint(Off(3), "FK_X", false); }),
            "Не известный тип БД -1");
  EXPECT_TRUE(Off(3).Constraints.empty());
  EXPECT_EQ(idle.LastSQL, "");
}

// --- triggers -----------------------------------------------------------------------------

TEST_F(CatalogTest, TriggerStatements) {
  TMoveUnit& oracle = Oracle();
  oracle.SwitchTrigger(Off(1), "SCOTT.ORD_BI", "SCOTT.ORDERS", false);
  oracle.SwitchTrigger(Off(1), "SCOTT.ORD_BI", "SCOTT.ORDERS", true);
  EXPECT_EQ(oracle_->ExecutedSql(),
            (Texts{"alter trigger SCOTT.ORD_BI disable", "alter trigger SCOTT.ORD_BI enable"}));
  EXPECT_EQ(oracle.LastSQL, "alter trigger SCOTT.ORD_BI enable");

  TMoveUnit& mssql = MSSQL();
  mssql.SwitchTrigger(Off(2), "TR", "Orders", false);
  mssql.SwitchTrigger(Off(2), "TR", "Orders", true);
  EXPECT_EQ(mssql_->ExecutedSql(), (Texts{"ALTER TABLE Orders DISABLE TRIGGER TR",
                                          "ALTER TABLE Orders ENABLE TRIGGER TR"}));

  // A server's refusal reaches the caller.
  oracle_->Answer(ScriptedAnswer::Fails("ORA-04080: trigger does not exist"));
  EXPECT_EQ(Message([&] { oracle.SwitchTrigger(Off(1), "SCOTT.X", "SCOTT.ORDERS", false); }),
            "ORA-04080: trigger does not exist");

  TMoveUnit idle;
  idle.LastSQL = "before";
  idle.SwitchTrigger(Off(3), "TR", "T", false);
  EXPECT_EQ(idle.LastSQL, "before");
}

TEST_F(CatalogTest, TriggerRowsOfTheServersCatalogues) {
  auto load = [](TMoveUnit& unit, TTriggerKinds kinds, const char* table, const char* owner) {
    std::vector<TTriggerDesc> list;
    TDataSet* rows = nullptr;
    EXPECT_TRUE(
        unit.OpenQuery(DialectFor(unit.ServerKind()).TriggerCatalogSQL(kinds, table, owner), rows));
    for (; !rows->Eof(); rows->Next()) {
      TTriggerDesc desc;
      if (DialectFor(unit.ServerKind()).DecodeTriggerRow(rows, desc)) list.push_back(desc);
    }
    return list;
  };
  Value yes;
  yes.setBool(true);
  Value no;
  no.setBool(false);

  TMoveUnit& mssql = MSSQL();
  mssql_->Answer(
      ScriptedAnswer::Rows({"name", "name", "type", "is_instead_of_trigger"},
                           {{TextValue("Orders"), TextValue("TR_I"), IntValue(1), no},
                            {TextValue("Orders"), TextValue("TR_U"), IntValue(2), yes}}));
  TTriggerKinds biIu;
  biIu.Include(tkBeforeInsert);
  biIu.Include(tkInsteadUpdate);
  const auto fromMSSQL = load(mssql, biIu, "ORDERS", "");
  ASSERT_EQ(fromMSSQL.size(), 2u);
  EXPECT_EQ(fromMSSQL[0].Kind, tkBeforeInsert);
  EXPECT_EQ(fromMSSQL[1].Kind, tkInsteadUpdate);
  EXPECT_EQ(fromMSSQL[1].TableName, "Orders");
  EXPECT_EQ(mssql_->PreparedSql(),
            Texts{DialectFor(skMSSQL).TriggerCatalogSQL(biIu, "ORDERS", "")});

  TMoveUnit& oracle = Oracle();
  oracle_->Answer(
      ScriptedAnswer::Rows({"T", "TR", "TRIGGER_TYPE", "TRIGGERING_EVENT"},
                           {{TextValue("SCOTT.ORDERS"), TextValue("SCOTT.ORD_AUD"),
                             TextValue("AFTER EACH ROW"), TextValue("UPDATE OR DELETE")},
                            {TextValue("SCOTT.V_ORDERS"), TextValue("SCOTT.V_ORD_II"),
                             TextValue("INSTEAD OF"), TextValue("INSERT")}}));
  const auto fromOracle = load(oracle, {}, "ORDERS", "SCOTT");
  ASSERT_EQ(fromOracle.size(), 2u);
  EXPECT_EQ(fromOracle[0].TriggerName, "SCOTT.ORD_AUD");
  EXPECT_EQ(fromOracle[0].Kind, tkAfterUpdate);
  EXPECT_EQ(fromOracle[1].Kind, tkInsteadInsert);
}

// --- generators ---------------------------------------------------------------------------

TEST_F(CatalogTest, OracleGeneratorsListedFromSequencesAndTheGeneratorsTable) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(OneColumn("SCHEMA", {{TextValue("SCOTT")}}));
  oracle_->Answer(OneColumn("SEQUENCE_NAME", {{TextValue("S1")}, {TextValue("S2")}}));
  // A name that is both a sequence and a generator row is listed once.
  oracle_->Answer(OneColumn("NAME", {{TextValue("s2")}, {TextValue("G3")}}));
  oracle_->Answer(Integer(11));                                 // S1.NextVal
  oracle_->Answer(ScriptedAnswer::Fails("ORA-02289"));          // S2.NextVal
  oracle_->Answer(Integer(5));                                  // GEN_ID('S2', 0)
  oracle_->Answer(ScriptedAnswer::Fails("ORA-02289"));          // G3.NextVal
  oracle_->Answer(ScriptedAnswer::Fails("ORA-00904: GEN_ID"));  // GEN_ID('G3', 0)
  std::vector<std::string> list;
  unit.GetGenerators(list);
  EXPECT_EQ(list, (Texts{"S1=11", "S2=5", "G3=-1"}));
  EXPECT_EQ(oracle_->PreparedSql(),
            (Texts{kCurrentSchema,
                   "select SEQUENCE_NAME from SYS.ALL_SEQUENCES WHERE SEQUENCE_OWNER='SCOTT'",
                   "select Name from Generators", "select S1.NextVal from DUAL",
                   "select S2.NextVal from DUAL", "select GEN_ID('S2', 0) from DUAL",
                   "select G3.NextVal from DUAL", "select GEN_ID('G3', 0) from DUAL"}));
  EXPECT_EQ(oracle_->PendingAnswers(), 0u);
}

TEST_F(CatalogTest, OracleGeneratorsWithoutTheGeneratorsTable) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(OneColumn("SCHEMA", {{TextValue("SCOTT")}}));
  oracle_->Answer(OneColumn("SEQUENCE_NAME", {{TextValue("S1")}}));
  oracle_->Answer(ScriptedAnswer::Fails("ORA-00942: table or view does not exist"));
  oracle_->Answer(Integer(3));
  std::vector<std::string> list;
  unit.GetGenerators(list);
  EXPECT_EQ(list, Texts{"S1=3"});
}

TEST_F(CatalogTest, NamedGeneratorsAreReadAsTheyStand) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(Integer(42));
  std::vector<std::string> list{"hr.Seq"};
  unit.GetGenerators(list);
  EXPECT_EQ(list, Texts{"hr.Seq=42"});
  EXPECT_EQ(oracle_->PreparedSql(), Texts{"select hr.Seq.NextVal from DUAL"});
}

TEST_F(CatalogTest, GeneratorValues) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(Integer(7));
  EXPECT_EQ(unit.GetGeneratorValue("S"), 7);

  // Not a sequence, and the generator function knows it only as null.
  oracle_->Answer(ScriptedAnswer::Fails("ORA-02289"));
  oracle_->Answer(OneColumn("V", {{NullValue()}}));
  EXPECT_EQ(unit.GetGeneratorValue("G"), -1);

  // A value past 32 bits is read whole.
  oracle_->Answer(Integer(5'000'000'000));
  EXPECT_EQ(unit.GetGeneratorValue("BIG"), 5'000'000'000);
  oracle_->Answer(Integer(5'000'000'000));
  std::vector<std::string> list{"BIG"};
  unit.GetGenerators(list);
  EXPECT_EQ(list, Texts{"BIG=5000000000"});

  TMoveUnit& mssql = MSSQL();
  EXPECT_EQ(mssql.GetGeneratorValue("G"), -1);
  std::vector<std::string> none;
  mssql.GetGenerators(none);
  EXPECT_TRUE(none.empty());
  std::vector<std::string> named{"A", "B"};
  mssql.GetGenerators(named);
  EXPECT_EQ(named, (Texts{"A=-1", "B=-1"}));
  EXPECT_TRUE(mssql_->Calls().empty());

  TMoveUnit idle;
  EXPECT_EQ(idle.GetGeneratorValue("G"), -1);
  std::vector<std::string> idleList{"A"};
  idle.GetGenerators(idleList);
  EXPECT_EQ(idleList, Texts{"A=-1"});
}

TEST_F(CatalogTest, OracleSequenceMovedByAStretchedIncrement) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(Integer(2));   // INCREMENT_BY
  oracle_->Answer(Integer(10));  // NextVal
  oracle_->Answer(ScriptedAnswer::Affected(0));
  oracle_->Answer(Integer(100));
  EXPECT_TRUE(unit.SetGenerator("HR.S1", 100));
  EXPECT_EQ(oracle_->PreparedSql(),
            (Texts{"select INCREMENT_BY from SYS.ALL_SEQUENCES where SEQUENCE_OWNER='HR' and "
                   "SEQUENCE_NAME='S1'",
                   "select HR.S1.NextVal from Dual", "alter sequence HR.S1 increment by 90",
                   "select HR.S1.NextVal from Dual", "alter sequence HR.S1 increment by 2"}));
  EXPECT_EQ(oracle_->PendingAnswers(), 0u);
  EXPECT_EQ(unit.LastSQL, "alter sequence HR.S1 increment by 2");

  // Past 32 bits, the stretch and the target are written whole.
  oracle_->ClearCalls();
  oracle_->Answer(Integer(1));
  oracle_->Answer(Integer(-10));
  oracle_->Answer(ScriptedAnswer::Affected(0));
  oracle_->Answer(Integer(3'000'000'000));
  EXPECT_TRUE(unit.SetGenerator("HR.S1", 3'000'000'000));
  EXPECT_EQ(oracle_->PreparedSql()[2], "alter sequence HR.S1 increment by 3000000010");

  oracle_->ClearCalls();
  oracle_->Answer(NoRows());
  EXPECT_TRUE(unit.SetGenerator("HR.G", -5'000'000'000));
  EXPECT_EQ(unit.LastSQL, "begin\n  SetGenerator('HR.G', -5000000000);\nend;");
}

TEST_F(CatalogTest, OracleSequenceAlreadyThere) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(OneColumn("SCHEMA", {{TextValue("SCOTT")}}));
  oracle_->Answer(Integer(1));
  oracle_->Answer(Integer(100));
  EXPECT_TRUE(unit.SetGenerator("S1", 100));
  EXPECT_EQ(oracle_->PreparedSql(),
            (Texts{kCurrentSchema,
                   "select INCREMENT_BY from SYS.ALL_SEQUENCES where SEQUENCE_OWNER='SCOTT' and "
                   "SEQUENCE_NAME='S1'",
                   "select S1.NextVal from Dual"}));
}

TEST_F(CatalogTest, OracleGeneratorSetByTheProcedureWhenNoSequence) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(NoRows());
  EXPECT_TRUE(unit.SetGenerator("HR.G", 5));
  EXPECT_EQ(unit.LastSQL, "begin\n  SetGenerator('HR.G', 5);\nend;");

  oracle_->Answer(NoRows());
  oracle_->Answer(ScriptedAnswer::Fails("PLS-00201: identifier 'SETGENERATOR' must be declared"));
  EXPECT_FALSE(unit.SetGenerator("HR.G", 5));
}

TEST_F(CatalogTest, OracleIncrementPutBackWhenTheStretchedDrawFails) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(Integer(1));
  oracle_->Answer(Integer(10));
  oracle_->Answer(ScriptedAnswer::Affected(0));                           // stretch
  oracle_->Answer(ScriptedAnswer::Fails("ORA-08004: exceeds MAXVALUE"));  // draw
  oracle_->Answer(ScriptedAnswer::Affected(0));                           // put back
  oracle_->Answer(ScriptedAnswer::Fails("PLS-00201"));                    // procedure
  EXPECT_FALSE(unit.SetGenerator("HR.S1", 100));
  const Texts sql = oracle_->PreparedSql();
  ASSERT_EQ(sql.size(), 6u);
  EXPECT_EQ(sql[2], "alter sequence HR.S1 increment by 90");
  EXPECT_EQ(sql[4], "alter sequence HR.S1 increment by 1");
  EXPECT_EQ(sql[5], "begin\n  SetGenerator('HR.S1', 100);\nend;");
}

TEST_F(CatalogTest, GeneratorsCannotBeSetElsewhere) {
  EXPECT_FALSE(MSSQL().SetGenerator("G", 1));
  EXPECT_TRUE(mssql_->Calls().empty());
  TMoveUnit idle;
  EXPECT_FALSE(idle.SetGenerator("G", 1));
}

}  // namespace
}  // namespace tarlic::test
