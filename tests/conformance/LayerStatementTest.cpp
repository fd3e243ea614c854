// Prepared commands as the mover uses them, statements run through the provider, and the
// dataset's behaviour around them.
#include <unistd.h>

#include "LayerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

class StatementTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    if (!Ready()) return;
    Exec("create table T (ID integer not null primary key, NAME varchar(40))");
    for (int i = 1; i <= 3; ++i)
      Exec("insert into T (ID, NAME) values (" + std::to_string(i) + ", 'n" + std::to_string(i) +
           "')");
  }
};

TEST_P(StatementTest, NamedUpdateWithARepeatedKeyIsFilledInPlaceholderOrder) {
  // As the mover prepares it: the text's parameters are replaced by one per placeholder,
  // the key field named twice.
  auto cmd = Create(dkCursor, "update T set\r\nID = :ID,\r\nNAME = :NAME\r\nwhere (ID = :ID)");
  TParams* params = TZAccess::Class()->GetParams(cmd.get());
  EXPECT_EQ(params->Count(), 2);  // one per distinct name, as derived from the text
  params->Clear();
  params->CreateParam(DataType::Integer, "ID");
  params->CreateParam(DataType::Text, "NAME");
  params->CreateParam(DataType::Integer, "ID");
  TZAccess::Class()->Prepare(cmd.get());
  for (int id : {2, 3, 7}) {
    params->Items(0).SetValue(Int(id));
    params->Items(1).SetValue(Text("renamed " + std::to_string(id)));
    params->Items(2).SetValue(Int(id));
    EXPECT_EQ(TZAccess::Class()->Execute(cmd.get()), id == 7 ? 0 : 1) << id;
  }
  EXPECT_EQ(Scalar("select count(*) from T where NAME like 'renamed%'"), 2);

  // Renumbering a key through the same command: assignment and condition take their own
  // positions.
  params->Items(0).SetValue(Int(20));
  params->Items(2).SetValue(Int(2));
  EXPECT_EQ(TZAccess::Class()->Execute(cmd.get()), 1);
  EXPECT_EQ(Scalar("select count(*) from T where ID = 20"), 1);
}

TEST_P(StatementTest, PositionalCommandsTakeNamelessParameters) {
  auto cmd = Create(dkCursor, "delete from T\r\nwhere (ID = ?)");
  TParams* params = TZAccess::Class()->GetParams(cmd.get());
  ASSERT_EQ(params->Count(), 1);
  EXPECT_EQ(params->Items(0).Name(), "");
  params->Clear();
  params->Add();
  const struct {
    int id;
    int64_t affected;
  } steps[] = {{1, 1}, {1, 0}, {3, 1}};
  for (const auto& step : steps) {
    params->Items(0).SetValue(Int(step.id));
    EXPECT_EQ(cmd->ExecSQL(), step.affected) << step.id;
    EXPECT_EQ(cmd->RowsAffected(), step.affected);
  }
  EXPECT_EQ(Scalar("select count(*) from T"), 1);
}

TEST_P(StatementTest, SharedNameFillsEveryPlaceholderOfIt) {
  auto q = Create(dkQuery, "select count(*) from T where ID >= :LO and ID <= :lo + 1");
  ASSERT_EQ(q->Params().Count(), 1);
  q->Params().ParamByName("Lo").SetValue(Int(2));
  q->Open();
  EXPECT_EQ(q->Fields(0).AsInteger(), 2);
  // Reopening with a new value reuses the prepared statement and the field objects.
  TField* field = &q->Fields(0);
  q->Close();
  q->Params().ParamByName("LO").SetValue(Int(3));
  q->Open();
  EXPECT_EQ(&q->Fields(0), field);
  EXPECT_EQ(field->AsInteger(), 1);
}

TEST_P(StatementTest, ProviderStatementsReportRowsAffected) {
  auto tool = Create(dkQuery);
  const TDBAccessClass z = TZAccess::Class();
  EXPECT_EQ(z->ExecuteStatement(tool.get(), "update T set NAME = 'x'", nullptr, nullptr), 3);
  EXPECT_EQ(
      z->ExecuteStatement(tool.get(), "update T set NAME = 'y' where 1 = 2", nullptr, nullptr), 0);
  EXPECT_EQ(z->ExecuteStatement(tool.get(), "select * from T", nullptr, nullptr), 0);

  TParams params;
  params.CreateParam(DataType::Integer, "ID").SetValue(Int(2));
  EXPECT_EQ(z->ExecuteStatement(tool.get(), "delete from T where ID = :ID", &params, nullptr), 1);

  std::unique_ptr<TDataSet> rows;
  params.Items(0).SetValue(Int(1));
  EXPECT_EQ(z->ExecuteStatement(tool.get(), "select NAME from T where ID >= :id order by ID",
                                &params, &rows),
            0);
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(rows->Active());
  EXPECT_EQ(rows->Fields(0).AsString(), "x");
  rows->Next();
  EXPECT_FALSE(rows->Eof());
  rows->Next();
  EXPECT_TRUE(rows->Eof());
}

TEST_P(StatementTest, OpeningAStatementWithoutRowsRaisesBeforeRunningIt) {
  auto q = Create(dkQuery, "delete from T");
  EXPECT_THROW(q->Open(), Error);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(Scalar("select count(*) from T"), 3);
  EXPECT_EQ(q->ExecSQL(), 3);
}

// On Firebird a prepared statement keeps its table in use: a query that was read to its end
// or closed must not stand in the way of DDL on that table.
TEST_P(StatementTest, ReadQueriesDoNotHoldTheirTablesInUse) {
  Exec("create table U (ID integer)");
  Exec("create table W (ID integer)");
  auto tool = Create(dkQuery, "select count(*) from T");
  tool->Open();
  tool->Next();
  ASSERT_TRUE(tool->Eof());
  EXPECT_NO_THROW(Exec("drop table T"));

  auto partly = Create(dkCursor, "select * from U");
  Exec("insert into U (ID) values (1)");
  Exec("insert into U (ID) values (2)");
  partly->Open();
  partly->Close();
  EXPECT_NO_THROW(Exec("drop table U"));

  // An explicitly prepared command stays prepared until it goes.
  auto command = Create(dkCursor, "insert into W (ID) values (:ID)");
  command->Prepare();
  command->Params().Items(0).SetValue(Int(1));
  EXPECT_EQ(command->ExecSQL(), 1);
  EXPECT_TRUE(command->Prepared());
  command.reset();
  EXPECT_NO_THROW(Exec("drop table W"));
}

TEST_P(StatementTest, RecordEditingIsRefusedClearly) {
  auto q = Create(dkCursor, "select * from T");
  q->Open();
  try {
    q->Edit();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "TZReadOnlyQuery: Edit is not supported; rows are written through statements");
  }
  EXPECT_THROW(q->Append(), Error);
  EXPECT_THROW(q->Post(), Error);
  EXPECT_THROW(q->Delete(), Error);
  EXPECT_THROW(q->Locate("ID", {}), Error);
}

TEST_P(StatementTest, TableDatasetReadsItsTable) {
  auto table = Create(dkTable, "T");
  EXPECT_EQ(TZAccess::Class()->GetCommandText(table.get()), "T");
  EXPECT_EQ(table->PSGetTableName(), "T");
  table->Open();
  int rows = 0;
  for (; !table->Eof(); table->Next()) ++rows;
  EXPECT_EQ(rows, 3);
}

TEST_P(StatementTest, ADatasetOutlivingItsConnectionIsUnboundNotDangling) {
  auto q = Create(dkCursor, "select * from T");
  q->Open();
  auto prepared = Create(dkQuery, "delete from T where ID = :ID");
  prepared->Prepare();
  connection_.reset();  // statements go before the driver connection
  EXPECT_FALSE(q->Active());
  EXPECT_FALSE(prepared->Prepared());
  EXPECT_EQ(q->Connection(), nullptr);
  EXPECT_THROW(q->Open(), Error);
  EXPECT_EQ(TZAccess::Class()->GetServerKind(q.get()), skUnknown);
}

TEST_P(StatementTest, ServerKindComesFromTheProtocol) {
  auto q = Create(dkCursor);
  const TServerKind expected = B().Kind();
  EXPECT_EQ(TZAccess::Class()->GetServerKind(connection_.get()), expected);
  EXPECT_EQ(TZAccess::Class()->GetServerKind(q.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementTest, ::testing::ValuesIn(Backends()), BackendTestName);

// The statement text goes to the server as written when no parameters are given: Firebird
// procedure bodies use ":name" for their own variables.
class FirebirdStatementTest : public LayerTest {};

TEST_P(FirebirdStatementTest, ProcedureBodiesKeepTheirColons) {
  Exec("create table T (ID integer)");
  EXPECT_NO_THROW(
      Exec("execute block as declare variable x integer = 5; begin insert into T (ID) values (:x); "
           "end"));
  EXPECT_EQ(Scalar("select ID from T"), 5);
}

INSTANTIATE_TEST_SUITE_P(Firebird, FirebirdStatementTest,
                         ::testing::ValuesIn(BackendsOfDriver("firebird")), BackendTestName);

}  // namespace
}  // namespace tarlic::test
