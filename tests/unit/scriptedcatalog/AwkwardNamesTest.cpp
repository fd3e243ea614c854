// Names that a server would not read as themselves unquoted (letter case where Oracle folds,
// blanks, reserved words, quotes and brackets inside, letters outside ASCII) reach exactly
// their object in the statements sent to Oracle and MS SQL Server; plain names go as they
// always did.
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "dialect/Dialect.h"

namespace tarlic::test {
namespace {

TEST_F(CatalogTest, OracleConstraintOfAnAwkwardTable) {
  // The catalogue gives the table as it holds it; the script's constraint name is looked up
  // folded, as the server reads it unquoted.
  const struct {
    const char* table;  // as the catalogue answers
    const char* name;   // as the script writes it
    const char* lookup;
    const char* statement;
  } cases[] = {
      {"ORDERS", "fk_orders", "'FK_ORDERS'", "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS "},
      {"orders", "FK_ORDERS", "'FK_ORDERS'", "ALTER TABLE \"orders\" MODIFY CONSTRAINT FK_ORDERS "},
      {"Order Lines", "fk lines", "'FK LINES'",
       "ALTER TABLE \"Order Lines\" MODIFY CONSTRAINT \"FK LINES\" "},
      {"ORDER", "group", "'GROUP'", "ALTER TABLE \"ORDER\" MODIFY CONSTRAINT \"GROUP\" "},
      {"ЗАКАЗ", "fk_заказ", "'FK_ЗАКАЗ'", "ALTER TABLE \"ЗАКАЗ\" MODIFY CONSTRAINT \"FK_ЗАКАЗ\" "},
      {"A\"B", "o'k", "'O''K'", "ALTER TABLE \"A\"\"B\" MODIFY CONSTRAINT \"O'K\" "},
  };
  TMoveUnit& unit = Oracle();
  for (const auto& c : cases) {
    oracle_->ClearCalls();
    oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue(c.table)}}));
    unit.SwitchConstraint(Off(1), c.name, false);
    oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue(c.table)}}));
    unit.SwitchConstraint(Off(1), c.name, true);
    const std::string find =
        std::string(
            "select TABLE_NAME from SYS.ALL_CONSTRAINTS where Owner = User and "
            "CONSTRAINT_NAME = ") +
        c.lookup;
    EXPECT_EQ(oracle_->PreparedSql(), (Texts{find, c.statement + std::string("disable"), find,
                                             c.statement + std::string("enable")}))
        << c.table;
  }
}

TEST_F(CatalogTest, TriggersWithAwkwardNames) {
  const struct {
    bool mssql;
    const char* trigger;  // as the catalogue gives it
    const char* table;
    const char* disable;
    const char* enable;
  } cases[] = {
      {false, "SCOTT.ORD_BI", "SCOTT.ORDERS", "alter trigger SCOTT.ORD_BI disable",
       "alter trigger SCOTT.ORD_BI enable"},
      {false, "scott.ord bi", "scott.orders", "alter trigger \"scott\".\"ord bi\" disable",
       "alter trigger \"scott\".\"ord bi\" enable"},
      {false, "SCOTT.GROUP", "SCOTT.T", "alter trigger SCOTT.\"GROUP\" disable",
       "alter trigger SCOTT.\"GROUP\" enable"},
      // The catalogue joins owner and name with a dot: a dot after it belongs to the name.
      {false, "HR.Trg.x", "HR.T", "alter trigger HR.\"Trg.x\" disable",
       "alter trigger HR.\"Trg.x\" enable"},
      {false, "HR.ТРИГГЕР", "HR.T", "alter trigger HR.\"ТРИГГЕР\" disable",
       "alter trigger HR.\"ТРИГГЕР\" enable"},
      {true, "TR", "Orders", "ALTER TABLE Orders DISABLE TRIGGER TR",
       "ALTER TABLE Orders ENABLE TRIGGER TR"},
      {true, "tr]x", "Order Details", "ALTER TABLE [Order Details] DISABLE TRIGGER [tr]]x]",
       "ALTER TABLE [Order Details] ENABLE TRIGGER [tr]]x]"},
      {true, "KEY", "USER", "ALTER TABLE [USER] DISABLE TRIGGER [KEY]",
       "ALTER TABLE [USER] ENABLE TRIGGER [KEY]"},
      {true, "триггер", "Заказы", "ALTER TABLE [Заказы] DISABLE TRIGGER [триггер]",
       "ALTER TABLE [Заказы] ENABLE TRIGGER [триггер]"},
  };
  TMoveUnit& oracle = Oracle();
  TMoveUnit& mssql = MSSQL();
  for (const auto& c : cases) {
    TMoveUnit& unit = c.mssql ? mssql : oracle;
    ScriptedServer& server = c.mssql ? *mssql_ : *oracle_;
    server.ClearCalls();
    unit.SwitchTrigger(Off(1), c.trigger, c.table, false);
    unit.SwitchTrigger(Off(1), c.trigger, c.table, true);
    EXPECT_EQ(server.ExecutedSql(), (Texts{c.disable, c.enable})) << c.trigger;
  }
}

TEST_F(CatalogTest, MSSQLComparesNamesOutsideAsciiAsUnicode) {
  // A plain constant would reach the catalogue through the database's code page.
  const Dialect& mssql = MssqlDialect();
  const std::string plain = mssql.TriggerCatalogSQL({}, "O'Brien", "");
  EXPECT_NE(plain.find("(Upper(t.name) = Upper('O''Brien'))"), std::string::npos) << plain;
  const std::string cyrillic = mssql.TriggerCatalogSQL({}, "Заказы", "");
  EXPECT_NE(cyrillic.find("(Upper(t.name) = Upper(N'Заказы'))"), std::string::npos) << cyrillic;

  TMoveUnit& unit = MSSQL();
  mssql_->Answer(ScriptedAnswer::Rows({"TableName", "IndexName", "FieldName"},
                                      {{TextValue("Заказы"), TextValue("PK"), TextValue("Код")}}));
  EXPECT_EQ(unit.GetUniqueKeyFields("заказы"), "Код");
  mssql_->Answer(ScriptedAnswer::Rows({"TableName", "IndexName", "FieldName"}, {}));
  EXPECT_EQ(unit.GetUniqueKeyFields("it's"), "");
  const Texts sql = mssql_->PreparedSql();
  ASSERT_EQ(sql.size(), 2u);
  EXPECT_NE(sql[0].find("and (Upper(t.name) = Upper(N'ЗАКАЗЫ'))"), std::string::npos) << sql[0];
  EXPECT_NE(sql[1].find("and (Upper(t.name) = Upper('IT''S'))"), std::string::npos) << sql[1];
}

TEST_F(CatalogTest, OracleSequencesWithAwkwardNames) {
  // Listed sequences come back as a script writes them, so that reading them names them.
  TMoveUnit& unit = Oracle();
  oracle_->Answer(OneColumn("SCHEMA", {{TextValue("SCOTT")}}));
  oracle_->Answer(
      OneColumn("SEQUENCE_NAME", {{TextValue("S1")}, {TextValue("my seq")}, {TextValue("Seq")}}));
  oracle_->Answer(ScriptedAnswer::Fails("ORA-00942: table or view does not exist"));
  oracle_->Answer(Integer(1));
  oracle_->Answer(Integer(2));
  oracle_->Answer(Integer(3));
  std::vector<std::string> list;
  unit.GetGenerators(list);
  EXPECT_EQ(list, (Texts{"S1=1", "\"my seq\"=2", "\"Seq\"=3"}));
  const Texts read = oracle_->PreparedSql();
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[4], "select \"my seq\".NextVal from DUAL");
  EXPECT_EQ(read[5], "select \"Seq\".NextVal from DUAL");

  // Setting one looks it up as the catalogue holds it: quoted parts as they stand, plain
  // ones folded as the server reads them.
  const struct {
    const char* name;
    const char* lookup;
  } cases[] = {
      {"HR.S1", "SEQUENCE_OWNER='HR' and SEQUENCE_NAME='S1'"},
      {"hr.seq", "SEQUENCE_OWNER='HR' and SEQUENCE_NAME='SEQ'"},
      {"\"my seq\"", "SEQUENCE_OWNER='SCOTT' and SEQUENCE_NAME='my seq'"},
      {"\"Hr\".\"a.b\"", "SEQUENCE_OWNER='Hr' and SEQUENCE_NAME='a.b'"},
      {"\"O'K\"", "SEQUENCE_OWNER='SCOTT' and SEQUENCE_NAME='O''K'"},
      {"\"q\"\"q\"", "SEQUENCE_OWNER='SCOTT' and SEQUENCE_NAME='q\"q'"},
  };
  for (const auto& c : cases) {
    oracle_->ClearCalls();
    const bool qualified = std::string(c.name).find("\".\"") != std::string::npos ||
                           std::string(c.name).find('"') == std::string::npos;
    if (!qualified) oracle_->Answer(OneColumn("SCHEMA", {{TextValue("SCOTT")}}));
    oracle_->Answer(Integer(1));  // INCREMENT_BY
    oracle_->Answer(Integer(7));  // NextVal: already there
    EXPECT_TRUE(unit.SetGenerator(c.name, 7)) << c.name;
    const Texts sql = oracle_->PreparedSql();
    ASSERT_EQ(sql.size(), qualified ? 2u : 3u) << c.name;
    EXPECT_EQ(sql[sql.size() - 2],
              std::string("select INCREMENT_BY from SYS.ALL_SEQUENCES where ") + c.lookup);
    EXPECT_EQ(sql.back(), std::string("select ") + c.name + ".NextVal from Dual");
  }
}

TEST_F(CatalogTest, OracleViewsOutsideAscii) {
  TMoveUnit& unit = Oracle();
  oracle_->Answer(Integer(1));
  EXPECT_TRUE(unit.IsView("SCOTT", "вид's"));
  EXPECT_EQ(oracle_->PreparedSql(),
            Texts{"select count(*) from SYS.ALL_VIEWS where OWNER = 'SCOTT' and VIEW_NAME = "
                  "'ВИД''S'"});
}

}  // namespace
}  // namespace tarlic::test
