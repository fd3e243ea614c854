// The statements the slots send to Oracle and MS SQL Server, checked word for word against
// a scripted server, and how they read its answers.
#include <gtest/gtest.h>

#include "ScriptedDriver.h"
#include "access/AccessClass.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/AccessMover.h"
#include "slots/DataModule.h"

namespace tarlic::test {
namespace {

using Rows = std::vector<std::vector<Value>>;
using Texts = std::vector<std::string>;

// Runs a TmDB's slots against two scripted servers, one per URL below, and checks both directions
// of the traffic. A test connects a slot, scripts the answer the next statement should get, calls
// the slot's method, then compares the returned value and the SQL the server recorded. Catalogue
// statements are compared whole with the text built by the helpers here, so a changed space or
// line break fails a test. The last tests use two slots at once, because a mover in one slot
// points at a dataset owned by the other.
constexpr const char* kOracleUrl = "zdbc:oracle-9i:///ORCL?UID=scott;PWD=tiger";
constexpr const char* kMSSQLUrl = "zdbc:mssql://srv/Sales?UID=sa;PWD=pw";

// The statement GetCurrentSchema sends bare; the key and view lookups embed the same select in
// parentheses as the owner.
const char* const kCurrentSchema = "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL";

// `owner` is the text the owner is compared with: the session's schema by default.
std::string OracleKeySql(
    const std::string& table,
    const std::string& owner = "(select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL)") {
  // `owner` goes in raw, so a caller passes either a quoted literal or a parenthesised select.
  // `table` gets its quotes here and must arrive upper-cased with inner quotes already doubled.
  // The \r\n breaks are part of the compared text.
  return "SELECT CON.TABLE_NAME, CON.CONSTRAINT_NAME,\r\n"
         "  CAST(COL.COLUMN_NAME AS VARCHAR(32)) COLUMN_NAME, CON.CONSTRAINT_TYPE\r\n"
         "FROM SYS.ALL_CONSTRAINTS CON, SYS.ALL_CONS_COLUMNS COL\r\n"
         "WHERE\r\n"
         "  CON.OWNER = " +
         owner +
         "\r\n"
         "  AND (CON.R_OWNER = CON.OWNER OR CON.R_OWNER IS NULL)\r\n"
         "  AND CON.TABLE_NAME = '" +
         table +
         "'\r\n"
         "  AND CON.CONSTRAINT_TYPE IN ('P', 'U')\r\n"
         "  AND CON.STATUS = 'ENABLED'\r\n"
         "  AND COL.OWNER = CON.OWNER\r\n"
         "  AND COL.CONSTRAINT_NAME = CON.CONSTRAINT_NAME\r\n"
         "ORDER BY CON.CONSTRAINT_TYPE, CON.TABLE_NAME, CON.CONSTRAINT_NAME";
}

// Callers pass the name already upper-cased, although the statement also applies Upper to both
// sides. There is no ORDER BY, so the rows come in whatever order the server picks.
std::string MSSQLKeySql(const std::string& table) {
  return "select t.name TableName, i.name IndexName, c.name FieldName\r\n"
         "from\r\n"
         "sys.tables t,\r\n"
         "sys.indexes i,\r\n"
         "sys.index_columns ic,\r\n"
         "sys.columns c\r\n"
         "where\r\n"
         "(t.object_id = i.object_id)\r\n"
         "and (i.is_unique = 1)\r\n"
         "and (ic.index_id = i.index_id) and (ic.object_id = t.object_id)\r\n"
         "and (c.column_id = ic.column_id) and (c.object_id = t.object_id)\r\n"
         "and (Upper(t.name) = Upper('" +
         table + "'))";
}

// An empty `rows` still answers with the four columns, which is how a table without a key looks.
ScriptedAnswer KeyRows(Rows rows) {
  return ScriptedAnswer::Rows({"TABLE_NAME", "CONSTRAINT_NAME", "COLUMN_NAME", "CONSTRAINT_TYPE"},
                              std::move(rows));
}

// The values must stay in the column order KeyRows declares, since they are matched by position.
std::vector<Value> KeyRow(const char* table, const char* constraint, const char* column,
                          const char* type = "P") {
  return {TextValue(table), TextValue(constraint), TextValue(column), TextValue(type)};
}

// Each test gets a fresh fixture. `db_` is declared last and so destroyed first, while the fixture
// still holds both servers.
class ScriptedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names must match the driver part of the URLs, the text between "zdbc:" and the next
    // colon, or Connect would not reach these servers.
    oracle_ = ScriptedServer::Register("oracle-9i");
    mssql_ = ScriptedServer::Register("mssql");
  }

  TMoveUnit& ConnectOracle(int n = 1) { return db_.Connect(n, kOracleUrl); }
  // A slot on the MS SQL server that reports its server kind, as the driver that knows that
  // server does.
  TMoveUnit& ConnectMSSQL(int n = 1) {
    TMoveUnit& unit = db_.Connect(n, kMSSQLUrl);
    // Swapped in after Connect, because the connection made from this URL alone reports skUnknown
    // and every catalogue lookup then returns empty.
    unit.Access = ScriptedMSSQLAccess();
    return unit;
  }

  std::shared_ptr<ScriptedServer> oracle_;
  std::shared_ptr<ScriptedServer> mssql_;
  TmDB db_;
};

TEST_F(ScriptedServerTest, ConnectedSlotBindsItsDatasetsToTheConnection) {
  TMoveUnit& unit = ConnectOracle();
  ASSERT_TRUE(unit.Connected());
  EXPECT_EQ(oracle_->LastConnect().database, "ORCL");
  EXPECT_EQ(oracle_->LastConnect().user, "scott");
  EXPECT_EQ(unit.ServerKind(), skOracle);
  ASSERT_NE(unit.ToolQuery, nullptr);
  ASSERT_NE(unit.SourceData, nullptr);
  ASSERT_NE(unit.DestData, nullptr);
  for (TDataSet* ds : {unit.ToolQuery.get(), unit.SourceData.get(), unit.DestData.get()})
    EXPECT_EQ(ds->Connection(), unit.Connection.get());
  // The tool dataset is a plain query, while source and destination are cursors.
  EXPECT_EQ(unit.Access->GetDataSetKind(unit.ToolQuery.get()), dkQuery);
  EXPECT_EQ(unit.Access->GetDataSetKind(unit.SourceData.get()), dkCursor);
  EXPECT_EQ(unit.Access->GetDataSetKind(unit.DestData.get()), dkCursor);
  EXPECT_EQ(unit.Mover->Source(), unit.SourceData.get());
  // Connecting records no calls, which lets the other tests compare the whole call list without
  // clearing it first.
  EXPECT_TRUE(oracle_->Calls().empty());
}

TEST_F(ScriptedServerTest, StatementsAndTransactionsReachTheServer) {
  TMoveUnit& unit = ConnectOracle();
  oracle_->Answer(ScriptedAnswer::Affected(3));
  // The result is the server's affected-row count. The :x sits inside a quoted literal, so the
  // text must arrive unchanged instead of being parsed for a parameter.
  EXPECT_EQ(unit.ExecSQL("delete from T where A = ':x'"), 3);
  EXPECT_EQ(unit.LastSQL, "delete from T where A = ':x'");
  EXPECT_TRUE(unit.StartTransaction());
  // The flag picks the ending: false rolls back, true commits. The recorded kinds below show both
  // in that order.
  EXPECT_TRUE(unit.EndTransaction(false));
  EXPECT_TRUE(unit.StartTransaction());
  EXPECT_TRUE(unit.EndTransaction(true));

  std::vector<ScriptedCall::Kind> kinds;
  for (const ScriptedCall& call : oracle_->Calls()) kinds.push_back(call.kind);
  EXPECT_EQ(kinds,
            (std::vector<ScriptedCall::Kind>{
                ScriptedCall::Prepare, ScriptedCall::Execute, ScriptedCall::StartTransaction,
                ScriptedCall::Rollback, ScriptedCall::StartTransaction, ScriptedCall::Commit}));
  EXPECT_EQ(oracle_->ExecutedSql(), Texts{"delete from T where A = ':x'"});
}

TEST_F(ScriptedServerTest, RejectedStatementPassesTheServerTextAndKeepsLastSQL) {
  TMoveUnit& unit = ConnectOracle();
  oracle_->Answer(ScriptedAnswer::Fails("ORA-00942: table or view does not exist"));
  try {
    unit.ExecSQL("drop table NOPE");
    FAIL() << "the rejected statement did not raise";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "ORA-00942: table or view does not exist");
  }
  // LastSQL holds the statement even though it failed, so the text is still there to show beside
  // the error.
  EXPECT_EQ(unit.LastSQL, "drop table NOPE");
}

TEST_F(ScriptedServerTest, OpenQueryHandsOutTheToolQueryOpenOnTheText) {
  TMoveUnit& unit = ConnectOracle();
  oracle_->Answer(ScriptedAnswer::Rows({"N"}, {{IntValue(1)}, {IntValue(2)}}));
  TDataSet* rows = nullptr;
  ASSERT_TRUE(unit.OpenQuery("select N from T", rows));
  // The caller receives a borrowed pointer to the slot's own ToolQuery, so the next OpenQuery
  // changes what it shows.
  EXPECT_EQ(rows, unit.ToolQuery.get());
  ASSERT_TRUE(rows->Active());
  EXPECT_EQ(rows->Fields(0).AsInteger(), 1);
  rows->Next();
  EXPECT_EQ(rows->Fields(0).AsInteger(), 2);

  // The next query closes the previous one before it runs.
  oracle_->Answer(ScriptedAnswer::Rows({"M"}, {{IntValue(7)}}));
  ASSERT_TRUE(unit.OpenQuery("select M from T", rows));
  EXPECT_EQ(rows->Fields(0).AsInteger(), 7);
  EXPECT_EQ(oracle_->PreparedSql(), (Texts{"select N from T", "select M from T"}));
  // Queries opened through OpenQuery do not touch LastSQL; ExecSQL does.
  EXPECT_EQ(unit.LastSQL, "");
}

TEST_F(ScriptedServerTest, SelectOpensTheSourceAndPrepareQueryGivesANewDataset) {
  TMoveUnit& unit = ConnectOracle();
  oracle_->Answer(ScriptedAnswer::Rows({"A"}, {{TextValue("x")}}));
  // SetSelect opens the source at once, so its answer has to be scripted beforehand.
  unit.SetSelect("select A from S");
  ASSERT_TRUE(unit.SourceData->Active());
  EXPECT_EQ(unit.SourceData->Fields(0).AsString(), "x");

  // The caller owns this dataset. It is only prepared with its text and never opened here, so no
  // answer is scripted.
  std::unique_ptr<TDataSet> prepared = unit.PrepareQuery("select * from S where ID > :lo");
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(unit.Access->GetDataSetKind(prepared.get()), dkQuery);
  EXPECT_EQ(prepared->Connection(), unit.Connection.get());
  EXPECT_EQ(prepared->CommandText(), "select * from S where ID > :lo");
  // The parameter comes from parsing the text, and is found whatever the letter case: "LO" matches
  // :lo.
  EXPECT_NE(prepared->Params().FindParam("LO"), nullptr);
}

TEST_F(ScriptedServerTest, OracleUniqueKeyIsTheFirstConstraintOnly) {
  TMoveUnit& unit = ConnectOracle();
  // The server sorts "P" before "U": the primary key comes first. A constraint name that
  // differs only in letter case is another constraint.
  oracle_->Answer(
      KeyRows({KeyRow("GOODS", "PK_GOODS", "ID"), KeyRow("GOODS", "PK_GOODS", "REV"),
               KeyRow("GOODS", "pk_goods", "OTHER"), KeyRow("GOODS", "UQ_GOODS", "CODE", "U")}));
  // PK_GOODS comes first and supplies ID and REV, joined by a comma; OTHER and CODE belong to
  // later constraints and are dropped.
  EXPECT_EQ(unit.GetUniqueKeyFields("Goods"), "ID,REV");
  EXPECT_EQ(oracle_->PreparedSql(), Texts{OracleKeySql("GOODS")});

  // Names are upper-cased by the locale's letters, and a quote cannot end the literal.
  oracle_->ClearCalls();
  oracle_->Answer(KeyRows({}));
  EXPECT_EQ(unit.GetUniqueKeyFields("товар's"), "");
  EXPECT_EQ(oracle_->PreparedSql(), Texts{OracleKeySql("ТОВАР''S")});
}

// A qualified name is looked up by owner and table apart; the catalogue has no table
// named "SCOTT.GOODS".
TEST_F(ScriptedServerTest, OracleUniqueKeyOfAQualifiedTableNamesItsOwner) {
  TMoveUnit& unit = ConnectOracle();
  // The owner and the table are upper-cased and quote-doubled separately: o'neil.t'x becomes
  // 'O''NEIL' and 'T''X'. The %s names must come through literally, not act as format directives.
  // An unqualified name falls back to the session's schema.
  const struct {
    const char* table;
    std::string sql;
  } cases[] = {
      {"scott.goods", OracleKeySql("GOODS", "'SCOTT'")},
      {"SCOTT.GOODS", OracleKeySql("GOODS", "'SCOTT'")},
      {"o'neil.t'x", OracleKeySql("T''X", "'O''NEIL'")},
      {"a%s.b%s", OracleKeySql("B%S", "'A%S'")},
      {"Goods", OracleKeySql("GOODS")},
  };
  for (const auto& c : cases) {
    oracle_->ClearCalls();
    // Every case gets the same key row, so only the statement sent differs between them.
    oracle_->Answer(KeyRows({KeyRow("GOODS", "PK_GOODS", "ID")}));
    EXPECT_EQ(unit.GetUniqueKeyFields(c.table), "ID") << c.table;
    EXPECT_EQ(oracle_->PreparedSql(), Texts{c.sql}) << c.table;
  }
  const std::string sql = OracleKeySql("GOODS", "'SCOTT'");
  EXPECT_NE(sql.find("  CON.OWNER = 'SCOTT'\r\n"), std::string::npos);
  EXPECT_NE(sql.find("  AND CON.TABLE_NAME = 'GOODS'\r\n"), std::string::npos);
  EXPECT_NE(sql.find("  AND COL.OWNER = CON.OWNER\r\n"), std::string::npos);
}

TEST_F(ScriptedServerTest, OracleSchemaAndViews) {
  TMoveUnit& unit = ConnectOracle();
  oracle_->Answer(ScriptedAnswer::Rows({"S"}, {{TextValue("Scott")}}));
  // The schema is returned in the server's own letter case.
  EXPECT_EQ(unit.GetCurrentSchema(), "Scott");

  // The view name is upper-cased but the owner keeps its case, with quotes doubled: O'Neil and
  // v_goods give 'O''Neil' and 'V_GOODS'. An empty owner becomes the current-schema select.
  struct Case {
    const char* owner;
    const char* view;
    int64_t count;
    std::string sql;
  } cases[] = {
      {"O'Neil", "v_goods", 1,
       "select count(*) from SYS.ALL_VIEWS where OWNER = 'O''Neil' and VIEW_NAME = 'V_GOODS'"},
      {"", "Goods", 0,
       "select count(*) from SYS.ALL_VIEWS where OWNER = (select "
       "SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL) and VIEW_NAME = 'GOODS'"},
      {"scott", "V", 2,
       "select count(*) from SYS.ALL_VIEWS where OWNER = 'scott' and VIEW_NAME = 'V'"},
  };
  // The list starts with the schema query because the recorded calls are not cleared between it
  // and the loop.
  Texts expected{kCurrentSchema};
  for (const Case& c : cases) {
    oracle_->Answer(ScriptedAnswer::Rows({"COUNT(*)"}, {{IntValue(c.count)}}));
    // Any count above zero means a view, so 2 counts as well as 1.
    EXPECT_EQ(unit.IsView(c.owner, c.view), c.count > 0) << c.owner << "." << c.view;
    expected.push_back(c.sql);
  }
  EXPECT_EQ(oracle_->PreparedSql(), expected);
}

TEST_F(ScriptedServerTest, MSSQLUniqueKeyIsTheFirstIndexInTheServersOrder) {
  TMoveUnit& unit = ConnectMSSQL();
  ASSERT_EQ(unit.ServerKind(), skMSSQL);
  // The rows of UX_Code are split by one of PK_Goods. The first row's index wins and its later row
  // is still collected, giving Code and Shop without Id.
  mssql_->Answer(
      ScriptedAnswer::Rows({"TableName", "IndexName", "FieldName"},
                           {{TextValue("Goods"), TextValue("UX_Code"), TextValue("Code")},
                            {TextValue("Goods"), TextValue("PK_Goods"), TextValue("Id")},
                            {TextValue("Goods"), TextValue("UX_Code"), TextValue("Shop")}}));
  EXPECT_EQ(unit.GetUniqueKeyFields("Goods"), "Code,Shop");
  // No schemas or views to resolve on this server: nothing is asked.
  EXPECT_EQ(unit.GetCurrentSchema(), "");
  EXPECT_FALSE(unit.IsView("dbo", "Goods"));
  EXPECT_EQ(mssql_->PreparedSql(), Texts{MSSQLKeySql("GOODS")});
}

TEST_F(ScriptedServerTest, ZeosMSSQLConnectionHasNoKnownServerKind) {
  // Connects without the access swap of ConnectMSSQL. With the kind unknown, each lookup returns
  // its empty result without asking the server.
  TMoveUnit& unit = db_.Connect(1, kMSSQLUrl);
  EXPECT_EQ(unit.ServerKind(), skUnknown);
  EXPECT_EQ(unit.GetUniqueKeyFields("Goods"), "");
  EXPECT_EQ(unit.GetCurrentSchema(), "");
  EXPECT_FALSE(unit.IsView("", "Goods"));
  EXPECT_TRUE(mssql_->Calls().empty());
}

TEST_F(ScriptedServerTest, PrepareMovePointsTheSourceMoverAtTheDestinationTable) {
  TMoveUnit& source = ConnectMSSQL(1);
  TMoveUnit& dest = ConnectOracle(2);
  TDBAMove& mover = *source.Mover;
  // Seeds a stale key field, so the checks below prove that PrepareMove replaces it.
  mover.Target(nullptr, {"OLD"});

  oracle_->Answer(KeyRows({KeyRow("GOODS", "PK", "ID"), KeyRow("GOODS", "PK", "SHOP")}));
  TDBMove* prepared = db_.PrepareMove(1, 2, "Goods");
  // The returned pointer is the source slot's own mover, not a new object.
  ASSERT_EQ(prepared, &mover);
  EXPECT_EQ(mover.Destination(), dest.DestData.get());
  EXPECT_EQ(mover.Source(), source.SourceData.get());
  EXPECT_EQ(mover.KeyFields(), (Texts{"ID", "SHOP"}));
  EXPECT_TRUE(mover.Result().Problems.empty());
  EXPECT_FALSE(dest.DestData->Active());
  // The text keeps the table name as given, while the key lookup upper-cases it. The condition is
  // never true, so opening it would yield columns but no rows.
  EXPECT_EQ(dest.DestData->CommandText(), "select * from Goods where (1 = 2)");
  EXPECT_EQ(oracle_->PreparedSql(), Texts{OracleKeySql("GOODS")});

  // A table without a unique key leaves the key fields empty.
  oracle_->Answer(KeyRows({}));
  // The same mover is reused, so ID and SHOP from the previous call must be gone.
  ASSERT_NE(db_.PrepareMove(1, 2, "Log"), nullptr);
  EXPECT_TRUE(mover.KeyFields().empty());
  EXPECT_EQ(dest.DestData->CommandText(), "select * from Log where (1 = 2)");
}

TEST_F(ScriptedServerTest, ReconnectFreesTheConnectionAndForgetsTheDestination) {
  TMoveUnit& source = ConnectMSSQL(1);
  TMoveUnit& dest = ConnectOracle(2);
  // Run only to give LastSQL a value that can be followed across the reconnect.
  dest.ExecSQL("alter table T disable constraint FK_A");
  oracle_->Answer(KeyRows({}));
  ASSERT_NE(db_.PrepareMove(1, 2, "T"), nullptr);
  ASSERT_EQ(source.Mover->Destination(), dest.DestData.get());
  // Kept as a raw pointer to show later that reconnecting reuses the same mover object.
  TDBAMove* destMover = dest.Mover.get();
  ASSERT_EQ(oracle_->OpenConnections(), 1);

  // Slot 2 goes to another server: the first connection is closed, the mover of slot 1 no
  // longer points at slot 2's old destination, and the slot keeps what lives with it.
  auto other = ScriptedServer::Register("oracle-9i");
  db_.Connect(2, kOracleUrl);
  EXPECT_EQ(oracle_->OpenConnections(), 0);
  EXPECT_EQ(other->OpenConnections(), 1);
  // Reconnecting replaces slot 2's datasets, so a mover left pointing at the old one would dangle.
  EXPECT_EQ(source.Mover->Destination(), nullptr);
  EXPECT_EQ(dest.Mover.get(), destMover);
  EXPECT_EQ(dest.Mover->Source(), dest.SourceData.get());
  EXPECT_EQ(dest.LastSQL, "alter table T disable constraint FK_A");

  // A mover pointing elsewhere is left alone.
  other->Answer(KeyRows({}));
  ASSERT_NE(db_.PrepareMove(1, 2, "T"), nullptr);
  // Disconnecting slot 1 clears its mover's source, but the destination belongs to slot 2 and
  // stays until that slot disconnects.
  source.Disconnect();
  EXPECT_EQ(source.Mover->Destination(), dest.DestData.get());
  EXPECT_EQ(source.Mover->Source(), nullptr);
  dest.Disconnect();
  EXPECT_EQ(source.Mover->Destination(), nullptr);
  EXPECT_EQ(other->OpenConnections(), 0);
}

TEST_F(ScriptedServerTest, FailedReconnectLeavesTheSlotNotConnected) {
  TMoveUnit& unit = ConnectOracle();
  // No server is registered under this driver name. The old connection is given up even so: the
  // slot ends up empty instead of falling back to it, though its mover survives without a source.
  EXPECT_THROW(db_.Connect(1, "zdbc:nosuch:///x"), Error);
  EXPECT_FALSE(unit.Connected());
  EXPECT_EQ(unit.ToolQuery, nullptr);
  EXPECT_EQ(unit.Mover->Source(), nullptr);
  EXPECT_EQ(oracle_->OpenConnections(), 0);
}

}  // namespace
}  // namespace tarlic::test
