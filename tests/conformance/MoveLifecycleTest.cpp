// One Execute from start to end: the datasets are left open or closed as they were, the
// statements are prepared as commands of the destination's access class before any row is
// read, and a second move without Reset starts its counters afresh.
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class LifecycleTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    if (!Ready()) return;
    MakeNameTables();
    src_.Insert("S", {"ID", "NAME"},
                {{Int(1), Text("a")}, {Int(2), Text("b")}, {Int(3), Text("c")}});
  }
  int64_t Rows() { return dst_.Scalar("select count(*) from T"); }
};

// An open source is neither rewound nor closed: the move takes the rows from its current
// one, and a second move finds it at its end.
TEST_P(LifecycleTest, OpenDataSetsStayOpenAndClosedOnesAreClosedAgain) {
  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batAppend;
  source_->Open();
  source_->Next();
  mover_.Execute();
  EXPECT_EQ(mover_.Result().AppendCount, 2);
  EXPECT_TRUE(source_->Active());
  EXPECT_TRUE(source_->Eof());
  EXPECT_FALSE(dest_->Active());

  mover_.Execute();
  EXPECT_EQ(mover_.Result().AppendCount, 0);
  EXPECT_EQ(Rows(), 2);

  // An open destination stays open too.
  source_->Close();
  dest_->Open();
  mover_.Settings.BatchMode = batAppendUpdate;
  mover_.Execute();
  EXPECT_EQ(mover_.Result().UpdateCount, 2);
  EXPECT_EQ(mover_.Result().AppendCount, 1);
  EXPECT_FALSE(source_->Active());
  EXPECT_TRUE(dest_->Active());
  EXPECT_FALSE(source_->ControlsDisabled());
  EXPECT_FALSE(dest_->ControlsDisabled());
}

TEST_P(LifecycleTest, ProblemsGatherUntilReset) {
  dst_.Insert("T", {"ID", "NAME"}, {{Int(2), Text("taken")}});
  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batAppend;
  mover_.Execute();
  mover_.Execute();
  EXPECT_EQ(mover_.Result().AppendCount, 0);
  ASSERT_EQ(mover_.Result().Problems.size(), 4u);
  EXPECT_EQ(mover_.Result().Problems[3].rfind("ID=3; ", 0), 0u) << mover_.Result().Problems[3];
  mover_.Reset();
  EXPECT_TRUE(mover_.Result().Problems.empty());
  EXPECT_TRUE(mover_.KeyFields().empty());
}

// A statement the server refuses (here a mistyped extra condition) ends the move in
// Prepare: no row is read, nothing is counted, the datasets are closed again.
TEST_P(LifecycleTest, AStatementTheServerRefusesEndsTheMoveBeforeAnyRow) {
  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batAppendUpdate;
  mover_.Settings.ExtraCondition = "NO_SUCH_COLUMN = 1";
  int executed = 0;
  mover_.OnExecute = [&](const TUpdateRec&) { ++executed; };
  EXPECT_FALSE(ExecuteError().empty());
  EXPECT_EQ(executed, 0);
  EXPECT_TRUE(mover_.Result().Problems.empty());
  EXPECT_EQ(mover_.Commits, 0);
  EXPECT_FALSE(source_->Active());
  EXPECT_FALSE(dest_->Active());
  EXPECT_FALSE(dst_.Connection()->InTransaction());
}

struct Statement {
  std::string sql;
  std::vector<std::string> names;
  bool command;
};

// Records each distinct statement's text, parameter names and whether a command of its own
// runs it.
void Capture(ProbeMove& mover, std::vector<Statement>& seen) {
  mover.OnExecute = [&seen](const TUpdateRec& rec) {
    for (const Statement& s : seen)
      if (s.sql == rec.SQL) return;
    Statement s{rec.SQL, {}, rec.Command != nullptr};
    for (int i = 0; i < rec.Params->Count(); ++i) s.names.push_back(rec.Params->Items(i).Name());
    seen.push_back(std::move(s));
  };
}

// A ZeosLib destination takes named placeholders, one parameter per placeholder (a key
// twice in an update), each statement a prepared command of its own.
TEST_P(LifecycleTest, AZeosLibDestinationRunsNamedCommands) {
  dst_.Insert("T", {"ID", "NAME"}, {{Int(1), Text("old")}});
  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batAppendUpdate;
  std::vector<Statement> seen;
  Capture(mover_, seen);
  mover_.Execute();
  // The field names are the destination's own spelling; the key condition keeps the key as
  // the mover was given it, and its parameter is the field's (names match without case).
  const std::string id = GetParam()->Unquoted("ID"), name = GetParam()->Unquoted("NAME");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].sql, "update T set\r\n" + id + " = :" + id + ",\r\n" + name + " = :" + name +
                             "\r\nwhere (ID = :ID)");
  EXPECT_EQ(seen[0].names, (std::vector<std::string>{id, name, id}));
  EXPECT_EQ(seen[1].sql,
            "insert into T\r\n(" + id + "," + name + ")\r\nvalues\r\n(:" + id + ",:" + name + ")");
  EXPECT_EQ(seen[1].names, (std::vector<std::string>{id, name}));
  EXPECT_TRUE(seen[0].command && seen[1].command);
  EXPECT_EQ(mover_.DestAccess, TZAccess::Class());
  EXPECT_EQ(dst_.Rows("select ID, NAME from T order by ID"),
            (std::vector<Row>{{Int(1), Text("a")}, {Int(2), Text("b")}, {Int(3), Text("c")}}));
}

// A destination of no component family is served by the generic access class, which makes
// no command datasets: its statements are positional and run through the dataset's
// provider, and every row still lands.
TEST_P(LifecycleTest, AGenericDestinationWritesThroughItsProvider) {
  Point("select ID, NAME from S order by ID", "T");
  auto generic = std::make_unique<TDataSet>(dst_.Connection());
  generic->SetCommandText("select * from T where (1 = 2)");
  mover_.Target(generic.get(), mover_.KeyFields());
  mover_.Settings.BatchMode = batAppend;
  std::vector<Statement> seen;
  Capture(mover_, seen);
  mover_.Execute();
  EXPECT_EQ(mover_.DestAccess, TDBAccess::Class());
  ASSERT_EQ(seen.size(), 1u);
  const std::string id = GetParam()->Unquoted("ID"), name = GetParam()->Unquoted("NAME");
  EXPECT_EQ(seen[0].sql, "insert into T\r\n(" + id + "," + name + ")\r\nvalues\r\n(?,?)");
  EXPECT_EQ(seen[0].names, (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(seen[0].command);
  EXPECT_EQ(mover_.Result().AppendCount, 3);
  EXPECT_EQ(Rows(), 3);
}

// Without statements the rows would go through the destination dataset's own editing,
// which no dataset here offers: each row says so instead of passing for written.
TEST_P(LifecycleTest, WithoutStatementsEachRowReportsThatEditingIsNotOffered) {
  Point("select ID, NAME from S order by ID", "T");
  mover_.SetUseSQL(false);
  mover_.Settings.BatchMode = batAppend;
  mover_.Execute();
  EXPECT_EQ(mover_.Result().AppendCount, 0);
  ASSERT_EQ(mover_.Result().Problems.size(), 3u);
  EXPECT_NE(mover_.Result().Problems[0].find("not supported"), std::string::npos) << mover_.Result().Problems[0];
  EXPECT_FALSE(dest_->Active());
  EXPECT_EQ(Rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LifecycleTest, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
