// Transactions the mover manages: a commit every CommitCount source rows and at the end,
// the committed rows kept when a failure ends the move, and the caller's transaction left
// to the caller.
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class MoveTransactionTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    if (!Ready()) return;
    MakeNameTables();
    std::vector<Row> rows;
    for (int i = 1; i <= 7; ++i) rows.push_back({Int(i), Text("n" + std::to_string(i))});
    src_.Insert("S", {"ID", "NAME"}, rows);
    observer_ = dst_.Open();
    Point("select ID, NAME from S order by ID", "T");
    mover_.Settings.BatchMode = batAppend;
  }

  // Rows of T that another connection sees, that is, rows committed.
  int64_t Committed() { return dst_.Scalar("select count(*) from T", observer_.get()); }
  bool DestinationInTransaction() { return dst_.Connection()->InTransaction(); }

  std::unique_ptr<TCustomConnection> observer_;
};

TEST_P(MoveTransactionTest, CommitsEveryCommitCountRowsAndAtTheEnd) {
  mover_.SetCommitCount(3);
  std::vector<int64_t> seen;
  mover_.OnCommit = [&](int) { seen.push_back(Committed()); };
  mover_.Execute();
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 6, 7}));
  EXPECT_EQ(mover_.Result().AppendCount, 7);
  EXPECT_FALSE(DestinationInTransaction());
}

TEST_P(MoveTransactionTest, RowsThatFailOrAreSkippedCountTowardsTheCommit) {
  dst_.Insert("T", {"ID", "NAME"}, {{Int(2), Text("taken")}});
  mover_.SetCommitCount(3);
  std::vector<int64_t> seen;
  mover_.OnCommit = [&](int) { seen.push_back(Committed()); };
  mover_.Execute();
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 6, 7}));
  EXPECT_EQ(mover_.Result().AppendCount, 6);
  EXPECT_EQ(mover_.Result().Problems.size(), 1u);
}

// The script's own transaction: the mover neither commits nor ends it.
TEST_P(MoveTransactionTest, TheCallersTransactionIsLeftAlone) {
  dst_.Connection()->StartTransaction();
  mover_.SetCommitCount(3);
  mover_.Execute();
  EXPECT_EQ(mover_.Commits, 0);
  EXPECT_EQ(mover_.Result().AppendCount, 7);
  EXPECT_TRUE(DestinationInTransaction());
  EXPECT_EQ(Committed(), 0);
  dst_.Connection()->Rollback();
  EXPECT_EQ(dst_.Scalar("select count(*) from T"), 0);
}

// Without a commit count every statement commits by itself.
TEST_P(MoveTransactionTest, NoCommitCountLeavesEachStatementToCommitItself) {
  mover_.SetCommitCount(0);
  std::vector<int64_t> seen;
  mover_.OnExecute = [&](const TUpdateRec&) { seen.push_back(Committed()); };
  mover_.Execute();
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mover_.Commits, 0);
  EXPECT_EQ(Committed(), 7);
}

TEST_P(MoveTransactionTest, AnEmptySourceCommitsOneEmptyTransaction) {
  Point("select ID, NAME from S where ID < 0", "T");
  mover_.Settings.BatchMode = batAppendUpdate;
  mover_.Execute();
  EXPECT_EQ(mover_.Commits, 1);
  EXPECT_EQ(mover_.Result().AppendCount + mover_.Result().UpdateCount + mover_.Result().DeleteCount, 0);
}

// Row 5 breaks the primary key and stops the move: its problem is recorded, rows 1 to 4
// are committed (4 in the transaction that the failure ended), the counters show them.
TEST_P(MoveTransactionTest, AbortOnProblemCommitsTheRowsBeforeIt) {
  dst_.Insert("T", {"ID", "NAME"}, {{Int(5), Text("taken")}});
  mover_.SetCommitCount(3);
  mover_.Settings.AbortOnProblem = true;
  const std::string error = ExecuteError();
  ASSERT_FALSE(error.empty());
  ASSERT_EQ(mover_.Result().Problems.size(), 1u);
  EXPECT_EQ(mover_.Result().Problems[0], "ID=5; " + error);
  EXPECT_EQ(mover_.Result().AppendCount, 4);
  EXPECT_EQ(mover_.Commits, 2);
  EXPECT_EQ(Committed(), 5);
  EXPECT_FALSE(DestinationInTransaction());
  EXPECT_FALSE(source_->Active());
  EXPECT_FALSE(dest_->Active());
}

INSTANTIATE_TEST_SUITE_P(Backends, MoveTransactionTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

// A commit that the server refuses (a deferred foreign key, checked only at commit time):
// the failure is recorded as a commit problem, nothing half-done is kept, and the
// connection does not stay inside the transaction that the mover opened.
class FailedCommitTest : public MoveTransactionTest {};

TEST_P(FailedCommitTest, AFailedCommitIsAProblemAndEndsTheTransaction) {
  dst_.Exec("create table P (ID integer primary key)");
  dst_.Exec(
      "create table F (ID integer primary key, P integer references P(ID) "
      "deferrable initially deferred)");
  dst_.Exec("pragma foreign_keys = on");
  Point("select ID, ID as P from S order by ID", "F");
  mover_.Settings.BatchMode = batAppend;
  mover_.SetCommitCount(3);
  const std::string error = ExecuteError();
  EXPECT_NE(error.find("FOREIGN KEY"), std::string::npos) << error;
  // The three rows were applied, but their commit failed: none of them counts as moved.
  EXPECT_EQ(mover_.Result().AppendCount, 0);
  ASSERT_EQ(mover_.Result().Problems.size(), 1u);
  EXPECT_EQ(mover_.Result().Problems[0].rfind("Transaction.Commit: ", 0), 0u) << mover_.Result().Problems[0];
  EXPECT_FALSE(DestinationInTransaction());
  EXPECT_EQ(dst_.Scalar("select count(*) from F"), 0);
  // The connection is back in auto-commit: the next statement stands on its own.
  dst_.Exec("insert into P (ID) values (1)");
  EXPECT_EQ(dst_.Scalar("select count(*) from P", observer_.get()), 1);
}

// Of the backends here, only SQLite defers a foreign key to the commit.
INSTANTIATE_TEST_SUITE_P(Backends, FailedCommitTest,
                         ::testing::ValuesIn(BackendsOfDriver("sqlite")), BackendTestName);

}  // namespace
}  // namespace tarlic::test
