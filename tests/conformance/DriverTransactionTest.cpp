// The driver's transaction model: auto-commit by default, explicit transactions that really
// commit and really roll back, no nesting, a refused statement that leaves its transaction
// open, a connection that rolls back what it leaves open, and statements that outlive
// their connection.
#include "DriverFixture.h"

namespace tarlic::test {
namespace {

class DriverTransactionTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (!Ready()) return;
    exec("CREATE TABLE T (ID INTEGER)");
  }
};

TEST_P(DriverTransactionTest, StatementsOutsideATransactionAreCommittedAtOnce) {
  auto other = open();
  EXPECT_FALSE(db_->inTransaction());
  exec("INSERT INTO T VALUES (1)");
  EXPECT_EQ(count("T", other.get()), 1);
}

TEST_P(DriverTransactionTest, RollbackUndoesEverythingSinceStartTransaction) {
  exec("INSERT INTO T VALUES (1)");
  auto other = open();
  db_->startTransaction();
  EXPECT_TRUE(db_->inTransaction());
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO T VALUES (?)");
  for (int i = 2; i <= 100; ++i) insert->execute(Row{Int(i)});
  exec("UPDATE T SET ID = -ID WHERE ID = 1");
  EXPECT_EQ(count("T"), 100);  // its own view
  EXPECT_EQ(count("T", other.get()), 1);
  db_->rollback();
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(query("SELECT ID FROM T"), (std::vector<Row>{{Int(1)}}));
  // The database itself holds only the committed row.
  db_.reset();
  auto reopened = open();
  EXPECT_EQ(query(*reopened, "SELECT ID FROM T"), (std::vector<Row>{{Int(1)}}));
}

TEST_P(DriverTransactionTest, CommitMakesTheTransactionDurableAndReturnsToAutoCommit) {
  auto other = open();
  db_->startTransaction();
  exec("INSERT INTO T VALUES (1)");
  db_->commit();
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(query(*other, "SELECT ID FROM T"), (std::vector<Row>{{Int(1)}}));
  exec("INSERT INTO T VALUES (2)");  // auto-committed again
  db_->rollback();                   // nothing open: nothing to undo
  db_.reset();
  auto reopened = open();
  EXPECT_EQ(query(*reopened, "SELECT ID FROM T ORDER BY ID"),
            (std::vector<Row>{{Int(1)}, {Int(2)}}));
}

TEST_P(DriverTransactionTest, NestingFailsAndEndingNothingIsHarmless) {
  EXPECT_NO_THROW(db_->commit());
  EXPECT_NO_THROW(db_->rollback());
  EXPECT_FALSE(db_->inTransaction());
  db_->startTransaction();
  EXPECT_THROW(db_->startTransaction(), Error);
  EXPECT_TRUE(db_->inTransaction());
  db_->rollback();
  EXPECT_FALSE(db_->inTransaction());
}

// A failed statement inside a transaction undoes itself only; the rows before it stay in
// the transaction (the mover records the failed row and goes on).
TEST_P(DriverTransactionTest, AFailedStatementLeavesTheTransactionOpen) {
  exec("CREATE TABLE K (V INTEGER NOT NULL PRIMARY KEY)");
  db_->startTransaction();
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO K VALUES (?)");
  insert->execute(Row{Int(1)});
  EXPECT_THROW(insert->execute(Row{Int(1)}), DatabaseError);
  insert->execute(Row{Int(2)});
  EXPECT_TRUE(db_->inTransaction());
  db_->commit();
  EXPECT_EQ(query("SELECT V FROM K ORDER BY V"), (std::vector<Row>{{Int(1)}, {Int(2)}}));
}

TEST_P(DriverTransactionTest, ClosingTheConnectionRollsBackItsOpenTransaction) {
  {
    auto db = open();
    db->startTransaction();
    ExecSql(*db, "INSERT INTO T VALUES (1)");
  }
  EXPECT_EQ(count("T"), 0);
}

// The layers above may drop a connection before its statements: a prepared statement still
// runs, and an open cursor still goes away cleanly, leaving nothing locked.
TEST_P(DriverTransactionTest, StatementsOutliveTheirConnection) {
  exec("INSERT INTO T VALUES (1)");
  auto db = open();
  auto insert = db->createStatement();
  insert->prepare("INSERT INTO T VALUES (?)");
  auto select = db->createStatement();
  select->prepare("SELECT ID FROM T");
  select->execute(Row{});
  db.reset();
  EXPECT_EQ(insert->execute(Row{Int(5)}), 1);
  select.reset();
  insert.reset();
  auto reopened = open();
  EXPECT_EQ(ExecSql(*reopened, "INSERT INTO T VALUES (2)"), 1);
  EXPECT_EQ(query("SELECT ID FROM T ORDER BY ID"),
            (std::vector<Row>{{Int(1)}, {Int(2)}, {Int(5)}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverTransactionTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
