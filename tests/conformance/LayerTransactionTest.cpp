// The connection's transaction model as the access class exposes it: auto-commit, explicit
// transactions ending in commit or rollback, read committed between connections.
#include "LayerFixture.h"

namespace tarlic::test {
namespace {

class TransactionTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    if (!Ready()) return;
    Exec("create table T (ID integer)");
  }
  const TDBAccessClass z = TZAccess::Class();
};

TEST_P(TransactionTest, StatementsCommitByThemselvesOutsideATransaction) {
  Exec("insert into T (ID) values (1)");
  auto other = Connect();
  EXPECT_EQ(Scalar("select count(*) from T", other.get()), 1);
  EXPECT_FALSE(z->InTransaction(connection_.get()));
}

TEST_P(TransactionTest, RollbackDiscardsAndCommitKeeps) {
  auto tool = Create(dkQuery);
  z->StartTransaction(tool.get());
  EXPECT_TRUE(z->InTransaction(connection_.get()));
  EXPECT_TRUE(z->InTransaction(tool.get()));
  Exec("insert into T (ID) values (1)");
  z->EndTransaction(tool.get(), false);
  EXPECT_FALSE(z->InTransaction(tool.get()));
  EXPECT_EQ(Scalar("select count(*) from T"), 0);

  z->StartTransaction(connection_.get());
  Exec("insert into T (ID) values (2)");
  z->EndTransaction(connection_.get(), true);
  auto other = Connect();
  EXPECT_EQ(Scalar("select count(*) from T", other.get()), 1);
  // Back in auto-commit: the next statement is visible at once.
  Exec("insert into T (ID) values (3)");
  EXPECT_EQ(Scalar("select count(*) from T", other.get()), 2);
}

TEST_P(TransactionTest, NestingRaisesAndEndingNothingIsHarmless) {
  EXPECT_NO_THROW(z->EndTransaction(connection_.get(), true));
  EXPECT_NO_THROW(z->EndTransaction(connection_.get(), false));
  z->StartTransaction(connection_.get());
  EXPECT_THROW(z->StartTransaction(connection_.get()), Error);
  EXPECT_TRUE(z->InTransaction(connection_.get()));
  z->EndTransaction(connection_.get(), false);
}

TEST_P(TransactionTest, UncommittedRowsStayInvisibleToOthers) {
  auto other = Connect();
  z->StartTransaction(connection_.get());
  Exec("insert into T (ID) values (1)");
  // Firebird reads committed data without waiting; SQLite's reader sees the last commit.
  EXPECT_EQ(Scalar("select count(*) from T", other.get()), 0);
  z->EndTransaction(connection_.get(), true);
  EXPECT_EQ(Scalar("select count(*) from T", other.get()), 1);
}

// A source cursor opened in auto-commit stays readable while the script opens, uses and
// commits an explicit transaction on the same connection.
TEST_P(TransactionTest, OpenCursorSurvivesAnExplicitTransaction) {
  for (int i = 1; i <= 3; ++i) Exec("insert into T (ID) values (" + std::to_string(i) + ")");
  auto source = Create(dkCursor, "select ID from T order by ID");
  source->Open();
  EXPECT_FALSE(z->InTransaction(connection_.get()));
  z->StartTransaction(connection_.get());
  Exec("insert into T (ID) values (10)");
  z->EndTransaction(connection_.get(), true);
  std::vector<int64_t> seen;
  for (; !source->Eof(); source->Next()) seen.push_back(source->Fields(0).AsInteger());
  // The cursor reads what was committed when it was opened, not the row committed since.
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(Scalar("select count(*) from T"), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, TransactionTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
