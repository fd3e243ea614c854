// Which Oracle and MS SQL Server table a move's name reaches, against the scripted server: the
// catalogue's table in the script's spelling where the server reads that as it, else quoted;
// the current schema as the server spells it; two tables that differ only in case refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorOf.h"
#include "ScriptedDriver.h"
#include "interpreter/Interpreter.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "slots/DataModule.h"

namespace tarlic::test {
namespace {

using Texts = std::vector<std::string>;

// Builds the catalogue's answer as one row per pair, schema in S and table name in N; an empty
// list still has both columns but no row, which stands for a table the catalogue doesn't hold.
ScriptedAnswer Tables(std::vector<std::pair<const char*, const char*>> tables) {
  std::vector<std::vector<Value>> rows;
  for (const auto& [schema, name] : tables) rows.push_back({TextValue(schema), TextValue(name)});
  return ScriptedAnswer::Rows({"S", "N"}, rows);
}

struct Case {
  const char* written;
  ScriptedAnswer catalogue;
  // Expected name for use in a statement, quoted where the server needs it.
  std::string sql;
  // Expected name without any quoting: the bare table name for MS SQL Server, schema and table for
  // Oracle.
  std::string catalog;
};

TEST(ScriptedTableNames, MssqlTablesAsTheCatalogueHoldsThem) {
  auto mssql = ScriptedServer::Register("mssql");
  SessionScope scope;
  // The access class that reports the server kind, as the driver that knows the server does.
  DataModule().Connect(2, "zdbc:mssql://srv/Sales?UID=sa;PWD=pw").Access = ScriptedMSSQLAccess();
  // A name found in one spelling takes the catalogue's, so goods becomes Goods. A closing bracket
  // inside a quoted name is doubled: a]b gives [a]]b]. With both DUP and dup listed, the exact
  // spelling dup wins, and a name not found stays as written.
  const Case cases[] = {
      {"Goods", Tables({{"dbo", "Goods"}}), "Goods", "Goods"},
      {"goods", Tables({{"dbo", "Goods"}}), "Goods", "Goods"},
      {"order", Tables({{"dbo", "order"}}), "[order]", "order"},
      {"Line Items", Tables({{"dbo", "Line Items"}}), "[Line Items]", "Line Items"},
      {"a]b", Tables({{"dbo", "a]b"}}), "[a]]b]", "a]b"},
      {"dup", Tables({{"dbo", "DUP"}, {"dbo", "dup"}}), "dup", "dup"},
      {"Missing", Tables({}), "Missing", "Missing"},
      {"sales.Goods", Tables({{"Sales", "Goods"}}), "Sales.Goods", "Goods"},
  };
  for (const Case& c : cases) {
    // Forgets the previous case's statements, so after the loop PreparedSql holds only those of
    // the last case.
    mssql->ClearCalls();
    mssql->Answer(c.catalogue);
    const TMoveTable table = TableAsServerKnowsIt(ResolveTableName(c.written, 2), 2);
    EXPECT_EQ(table.sql, c.sql) << c.written;
    EXPECT_EQ(table.catalog, c.catalog) << c.written;
  }
  // This is the query for sales.Goods, the last case; a case added after it would change the
  // expected text.
  EXPECT_EQ(mssql->PreparedSql(),
            Texts{"select s.name, o.name from sys.objects o join sys.schemas s on s.schema_id = "
                  "o.schema_id where o.type in ('U', 'V') and upper(o.name) = upper(N'Goods') "
                  "and upper(s.name) = upper(N'sales') order by s.name, o.name"});

  // Neither spelling equals dup exactly, so unlike the DUP and dup case above nothing decides
  // between them.
  mssql->Answer(Tables({{"dbo", "DUP"}, {"dbo", "Dup"}}));
  EXPECT_EQ(ErrorOf([] { TableAsServerKnowsIt(ResolveTableName("dup", 2), 2); }),
            "Table \"dup\" names several tables that differ only in letter case (\"DUP\", "
            "\"Dup\"): write its name exactly as the catalogue spells it");
}

TEST(ScriptedTableNames, OracleTablesInTheCurrentSchemaAsItIsSpelt) {
  auto oracle = ScriptedServer::Register("oracle-9i");
  SessionScope scope;
  DataModule().Connect(2, "zdbc:oracle-9i:///ORCL?UID=scott;PWD=tiger");
  struct OracleCase {
    const char* schema;  // what the server reports as the current schema
    // Oracle folds an unquoted goods to GOODS, so the script's spelling can stay in sql while
    // catalog shows GOODS. Level is a reserved word and Big is mixed case, so both need quotes.
    Case c;
  } cases[] = {
      {"SCOTT", {"goods", Tables({{"SCOTT", "GOODS"}}), "SCOTT.goods", "SCOTT.GOODS"}},
      {"SCOTT", {"Level", Tables({{"SCOTT", "LEVEL"}}), "SCOTT.\"LEVEL\"", "SCOTT.LEVEL"}},
      {"SCOTT", {"Big", Tables({{"SCOTT", "Big"}}), "SCOTT.\"Big\"", "SCOTT.Big"}},
      {"Sales", {"T", Tables({{"Sales", "T"}}), "\"Sales\".T", "Sales.T"}},
      {"Sales", {"T", Tables({}), "\"Sales\".T", "Sales.T"}},
  };
  for (const OracleCase& oc : cases) {
    oracle->ClearCalls();
    // The answers are queued in the order the lookup asks: current schema, view check, then
    // catalogue.
    oracle->Answer(ScriptedAnswer::Rows({"S"}, {{TextValue(oc.schema)}}));
    oracle->Answer(ScriptedAnswer::Rows({"N"}, {{IntValue(0)}}));  // no view
    oracle->Answer(oc.c.catalogue);
    const TMoveTable table = TableAsServerKnowsIt(ResolveTableName(oc.c.written, 2), 2);
    EXPECT_EQ(table.sql, oc.c.sql) << oc.schema << "." << oc.c.written;
    EXPECT_EQ(table.catalog, oc.c.catalog) << oc.schema << "." << oc.c.written;
    const Texts sql = oracle->PreparedSql();
    // Stops the test here on a different count, since sql[2] below would otherwise read past the
    // end.
    ASSERT_EQ(sql.size(), 3u);
    // The schema is compared through SYS_CONTEXT on the server, so a mixed-case one such as Sales
    // needs no quoting here.
    EXPECT_EQ(sql[2],
              "select OWNER, OBJECT_NAME from SYS.ALL_OBJECTS where OBJECT_TYPE in ('TABLE', "
              "'VIEW') and upper(OBJECT_NAME) = upper('" +
                  std::string(oc.c.written) +
                  "') and OWNER = (select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL) "
                  "order by OWNER, OBJECT_NAME");
  }
}

}  // namespace
}  // namespace tarlic::test
