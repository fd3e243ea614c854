// How destination fields find their source: by position without a field map, by name
// through its six entry forms with one, and the checks on the map and the key fields that
// Prepare makes.
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class FieldMapTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    if (!Ready()) return;
    src_.Exec("create table S (ID integer, A varchar(5), B varchar(5), X varchar(5))");
    src_.Insert("S", {"ID", "A", "B", "X"}, {{Int(1), Text("a"), Text("b"), Text("x")}});
    dst_.Exec("create table D (ID integer, A varchar(5), B varchar(5), C varchar(5))");
  }
};

struct MapCase {
  std::vector<std::string> map;
  Row expected;  // ID, A, B, C
};

TEST_P(FieldMapTest, EntriesPairDestinationFieldsWithSourceFields) {
  const MapCase cases[] = {
      // By position: C takes X although the names differ.
      {{}, {Int(1), Text("a"), Text("b"), Text("x")}},
      // Any entry: unnamed fields take same-named source fields; C has none.
      {{"C=X"}, {Int(1), Text("a"), Text("b"), Text("x")}},
      {{"c=x"}, {Int(1), Text("a"), Text("b"), Text("x")}},
      {{"A=B", "B=A"}, {Int(1), Text("b"), Text("a"), Null()}},
      {{"a=b", "b=A", "Id"}, {Int(1), Text("b"), Text("a"), Null()}},
      // "DEST=" leaves its field empty; an empty entry (a trailing comma) names nothing.
      {{"A=", "C=x", ""}, {Int(1), Null(), Text("b"), Text("x")}},
      // "*=" leaves every field without its own entry empty.
      {{"ID", "C=X", "*="}, {Int(1), Null(), Null(), Text("x")}},
      {{"*=X", "ID"}, {Int(1), Text("x"), Text("x"), Text("x")}},
      {{"B=", "*"}, {Int(1), Text("a"), Null(), Null()}},
      // The first entry naming a field wins; the last "*" entry counts.
      {{"A=X", "A=B", "*=B", "*=", "ID"}, {Int(1), Text("x"), Null(), Null()}},
      {{"*=x", "*"}, {Int(1), Text("a"), Text("b"), Null()}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.map));
    dst_.Exec("delete from D");
    Point("select ID, A, B, X from S", "D");
    mover_.Settings.FieldMap = c.map;
    mover_.Settings.BatchMode = batAppend;
    mover_.Execute();
    EXPECT_TRUE(mover_.Result().Problems.empty()) << mover_.Result().Problems[0];
    EXPECT_EQ(dst_.Rows("select ID, A, B, C from D"), std::vector<Row>{c.expected});
  }
}

TEST_P(FieldMapTest, ByPositionStopsAtTheShorterSide) {
  Point("select ID, A from S", "D");
  mover_.Settings.BatchMode = batAppend;
  mover_.Execute();
  Point("select ID, A, B, X, X as Y from S", "D", {});
  mover_.Settings.BatchMode = batAppend;
  mover_.Execute();
  EXPECT_EQ(dst_.Rows("select ID, A, B, C from D"),
            (std::vector<Row>{{Int(1), Text("a"), Null(), Null()},
                              {Int(1), Text("a"), Text("b"), Text("x")}}));
}

struct BadMapCase {
  std::vector<std::string> map;
  const char* message;
};

// A misspelt name would leave a column empty, or a value unused, in every row: the move
// stops before any row is written and says which entry is wrong and what there is.
TEST_P(FieldMapTest, AnEntryNamingAMissingFieldFailsTheMove) {
  const std::string dest = "(its fields: " + B().Unquoted("ID, A, B, C") + ")";
  const std::string source = "(its fields: " + B().Unquoted("ID, A, B, X") + ")";
  const BadMapCase cases[] = {
      {{"ID=ID", "A=NOPE"}, "Field map entry \"A=NOPE\": the source has no field \"NOPE\" "},
      {{"ID=ID", "FOO=BAR"}, "Field map entry \"FOO=BAR\": table D has no field \"FOO\" "},
      {{"FOO"}, "Field map entry \"FOO\": table D has no field \"FOO\" "},
      {{"C"}, "Field map entry \"C\": the source has no field \"C\" "},
      {{"X=X"}, "Field map entry \"X=X\": table D has no field \"X\" "},
      {{"NOPE="}, "Field map entry \"NOPE=\": table D has no field \"NOPE\" "},
      {{"*", "*=NOPE"}, "Field map entry \"*=NOPE\": the source has no field \"NOPE\" "},
      // Nothing is trimmed: " A" is not A.
      {{" A=X"}, "Field map entry \" A=X\": table D has no field \" A\" "},
      {{"A= X"}, "Field map entry \"A= X\": the source has no field \" X\" "},
  };
  for (const BadMapCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.map));
    for (TBatchMode mode : {batAppend, batAppendUpdate}) {
      Point("select ID, A, B, X from S", "D");
      mover_.Settings.FieldMap = c.map;
      mover_.Settings.BatchMode = mode;
      const std::string side =
          std::string(c.message).find("table D") != std::string::npos ? dest : source;
      EXPECT_EQ(ExecuteError(), c.message + side);
      EXPECT_EQ(mover_.Result().AppendCount + mover_.Result().UpdateCount, 0);
      EXPECT_FALSE(source_->Active());
      EXPECT_FALSE(dest_->Active());
    }
  }
  EXPECT_EQ(dst_.Scalar("select count(*) from D"), 0);
}

struct PrepareCase {
  const char* what;
  TBatchMode mode;
  std::vector<std::string> keys;
  std::vector<std::string> map;
  const char* message;  // empty: the move runs
};

TEST_P(FieldMapTest, PrepareChecksTheKeyFields) {
  const PrepareCase cases[] = {
      {"no keys", batUpdate, {}, {}, "Ключевые поля для набора-приемника не заданы"},
      {"no keys, append", batAppend, {}, {}, ""},
      {"key left unmapped",
       batAppendUpdate,
       {"ID"},
       {"ID=", "*"},
       "Ключевое поле ID не имеет пары"},
      {"key left unmapped, append", batAppend, {"ID"}, {"ID=", "*"}, ""},
      {"second key missing", batDelete, {"id", "NOPE"}, {}, "Ключевое поле NOPE не имеет пары"},
  };
  for (const PrepareCase& c : cases) {
    SCOPED_TRACE(c.what);
    Point("select ID, A, B, X from S", "D", c.keys);
    mover_.Settings.FieldMap = c.map;
    mover_.Settings.BatchMode = c.mode;
    EXPECT_EQ(ExecuteError(), c.message);
    EXPECT_FALSE(source_->Active());
    EXPECT_FALSE(dest_->Active());
  }
}

TEST_P(FieldMapTest, MissingDataSetsAreReportedFirst) {
  Point("select ID from S", "D");
  mover_.SetSource(nullptr);
  EXPECT_EQ(ExecuteError(), "Набор-источник не установлен");
  mover_.SetSource(source_.get());
  mover_.Target(nullptr, mover_.KeyFields());
  EXPECT_EQ(ExecuteError(), "Набор-приемник не установлен");
  EXPECT_FALSE(source_->Active());
}

// After Prepare each key carries its pair and the destination fields that take values are
// listed in field order; the key description reads from the current source row.
TEST_P(FieldMapTest, KeysCarryTheirPairs) {
  Point("select ID, A, B, X from S", "D", {"B", "ID", "C"});
  mover_.Settings.FieldMap = {"C=", "*"};
  mover_.Settings.BatchMode = batAppend;
  std::string description;
  mover_.OnExecute = [&](const TUpdateRec&) { description = mover_.KeyDescription(); };
  mover_.Execute();
  EXPECT_EQ(description, "B=b;ID=1");
  ASSERT_EQ(mover_.FieldPairs.size(), 3u);
  EXPECT_TRUE(mover_.FieldPairs[0].IsKey);   // ID
  EXPECT_FALSE(mover_.FieldPairs[1].IsKey);  // A
  EXPECT_TRUE(mover_.FieldPairs[2].IsKey);   // B
  ASSERT_NE(mover_.KeyPair(0), nullptr);
  EXPECT_EQ(mover_.KeyPair(0), &mover_.FieldPairs[2]);
  EXPECT_EQ(mover_.KeyPair(2), nullptr);
  EXPECT_EQ(mover_.KeyFieldNames(), "B;ID;C");
}

INSTANTIATE_TEST_SUITE_P(Backends, FieldMapTest, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
