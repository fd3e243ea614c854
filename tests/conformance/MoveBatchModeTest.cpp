// What each batch mode does to the destination table, row by row, and what it counts.
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class BatchModeTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    if (!Ready()) return;
    src_.Exec("create table S (ID integer not null primary key, NAME varchar(20))");
    dst_.Exec("create table T (ID integer not null primary key, NAME varchar(20))");
    src_.Insert("S", {"ID", "NAME"},
                {{Int(1), Text("a")}, {Int(2), Text("b")}, {Int(3), Text("c")}});
  }

  void ResetDestination() {
    dst_.Exec("delete from T");
    dst_.Insert("T", {"ID", "NAME"}, {{Int(2), Text("old")}, {Int(4), Text("keep")}});
  }

  std::vector<Row> Destination() { return dst_.Rows("select ID, NAME from T order by ID"); }
};

struct ModeCase {
  TBatchMode mode;
  std::vector<Row> expected;
  int32_t appended, updated, deleted;
  size_t problems;
};

// Source rows 1 a, 2 b, 3 c into a table holding 2 old, 4 keep.
TEST_P(BatchModeTest, EachModeWritesAndCountsItsRows) {
  const ModeCase cases[] = {
      // Row 2 breaks the primary key: a problem, and the move goes on.
      {batAppend,
       {{Int(1), Text("a")}, {Int(2), Text("old")}, {Int(3), Text("c")}, {Int(4), Text("keep")}},
       2,
       0,
       0,
       1},
      {batUpdate, {{Int(2), Text("b")}, {Int(4), Text("keep")}}, 0, 1, 0, 0},
      // An update that finds no row becomes an insert.
      {batAppendUpdate,
       {{Int(1), Text("a")}, {Int(2), Text("b")}, {Int(3), Text("c")}, {Int(4), Text("keep")}},
       2,
       1,
       0,
       0},
      {batDelete, {{Int(4), Text("keep")}}, 0, 0, 1, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "batch mode " << int(c.mode));
    ResetDestination();
    Point("select ID, NAME from S order by ID", "T");
    mover_.Settings.BatchMode = c.mode;
    mover_.Execute();
    EXPECT_EQ(Destination(), c.expected);
    EXPECT_EQ(mover_.Result().AppendCount, c.appended);
    EXPECT_EQ(mover_.Result().UpdateCount, c.updated);
    EXPECT_EQ(mover_.Result().DeleteCount, c.deleted);
    ASSERT_EQ(mover_.Result().Problems.size(), c.problems);
    if (c.problems) {
      EXPECT_EQ(mover_.Result().Problems[0].rfind("ID=2; ", 0), 0u) << mover_.Result().Problems[0];
    }
  }
}

// The extra condition narrows updates and deletes; inserts ignore it.
TEST_P(BatchModeTest, ExtraConditionRestrictsUpdatesAndDeletes) {
  dst_.Insert("T", {"ID", "NAME"},
              {{Int(1), Text("locked")}, {Int(2), Text("free")}, {Int(3), Text("locked")}});
  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batUpdate;
  mover_.Settings.ExtraCondition = "NAME <> 'locked'";
  mover_.Execute();
  EXPECT_EQ(mover_.Result().UpdateCount, 1);
  EXPECT_EQ(
      Destination(),
      (std::vector<Row>{{Int(1), Text("locked")}, {Int(2), Text("b")}, {Int(3), Text("locked")}}));

  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batDelete;
  mover_.Settings.ExtraCondition = "NAME = 'locked'";
  mover_.Execute();
  EXPECT_EQ(mover_.Result().DeleteCount, 2);
  EXPECT_EQ(Destination(), (std::vector<Row>{{Int(2), Text("b")}}));

  // Append-update: the condition hides row 2 from the update, so its insert collides.
  Point("select ID, NAME from S order by ID", "T");
  mover_.Settings.BatchMode = batAppendUpdate;
  mover_.Settings.ExtraCondition = "NAME = 'nothing'";
  mover_.Execute();
  EXPECT_EQ(mover_.Result().AppendCount, 2);
  EXPECT_EQ(mover_.Result().UpdateCount, 0);
  ASSERT_EQ(mover_.Result().Problems.size(), 1u);
  EXPECT_EQ(mover_.Result().Problems[0].rfind("ID=2; ", 0), 0u) << mover_.Result().Problems[0];
}

// A key that matches two rows: the statement is undone, so the destination keeps both rows
// as they were, the row is a problem, and no third row is appended as if the update had
// found nothing; inside the mover's transaction and outside any.
TEST_P(BatchModeTest, AnUpdateHittingSeveralRowsIsAProblem) {
  dst_.Exec("create table D (K integer, NAME varchar(20))");
  dst_.Insert("D", {"K", "NAME"}, {{Int(2), Text("x")}, {Int(2), Text("y")}});
  Point("select ID as K, NAME from S where ID = 2", "D", {"K"});
  for (auto [mode, commitCount] : {std::pair{batAppendUpdate, 100},
                                   {batAppendUpdate, 0},
                                   {batUpdate, 100},
                                   {batDelete, 100},
                                   {batDelete, 0}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << ", commit count " << commitCount);
    mover_.Settings.BatchMode = mode;
    mover_.SetCommitCount(commitCount);
    mover_.Reset();
    mover_.Target(dest_.get(), {"K"});
    const std::string error = ExecuteError();
    EXPECT_EQ(mover_.Result().AppendCount, 0);
    EXPECT_EQ(mover_.Result().UpdateCount, 0);
    EXPECT_EQ(mover_.Result().DeleteCount, 0);
    if (error.empty()) {
      ASSERT_EQ(mover_.Result().Problems.size(), 1u);
      EXPECT_NE(mover_.Result().Problems[0].find("K=2; The statement changed 2 rows"),
                std::string::npos)
          << mover_.Result().Problems[0];
    } else {
      // A destination that cannot undo one statement inside its transaction ends the move.
      EXPECT_NE(error.find("K=2; The statement changed more than one row"), std::string::npos)
          << error;
    }
    // The statement is undone: the destination keeps what it held.
    EXPECT_EQ(dst_.Rows("select K, NAME from D order by NAME"),
              (std::vector<Row>{{Int(2), Text("x")}, {Int(2), Text("y")}}));
  }
}

// Composite keys: each key takes its own source value, in key order, in the update's
// condition and in the delete.
TEST_P(BatchModeTest, CompositeKeysSelectTheRow) {
  dst_.Exec(
      "create table C (K1 integer not null, K2 varchar(5) not null, V integer, "
      "primary key (K1, K2))");
  dst_.Insert(
      "C", {"K1", "K2", "V"},
      {{Int(1), Text("a"), Int(0)}, {Int(1), Text("b"), Int(0)}, {Int(2), Text("a"), Int(0)}});
  Point("select 9 as V, 1 as K1, 'b' as K2 from S where ID = 1", "C", {"K2", "K1"});
  mover_.Settings.FieldMap = {"*"};
  mover_.Settings.BatchMode = batUpdate;
  mover_.Execute();
  EXPECT_EQ(mover_.Result().UpdateCount, 1);
  EXPECT_EQ(
      dst_.Rows("select K1, K2, V from C order by K1, K2"),
      (std::vector<Row>{
          {Int(1), Text("a"), Int(0)}, {Int(1), Text("b"), Int(9)}, {Int(2), Text("a"), Int(0)}}));
  Point("select 2 as K1, 'a' as K2 from S where ID = 1", "C", {"K1", "K2"});
  mover_.Settings.BatchMode = batDelete;
  mover_.Execute();
  EXPECT_EQ(mover_.Result().DeleteCount, 1);
  EXPECT_EQ(dst_.Scalar("select count(*) from C"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchModeTest, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
