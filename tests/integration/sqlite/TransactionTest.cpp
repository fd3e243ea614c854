// Auto-commit by default, explicit transactions that really commit and really roll back,
// and the state reported by inTransaction.
#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

TEST_F(SqliteTest, StatementsOutsideATransactionAreCommittedAtOnce) {
  exec("CREATE TABLE t (v INTEGER)");
  EXPECT_FALSE(db->inTransaction());
  exec("INSERT INTO t VALUES (1)");
  auto other = open();
  EXPECT_EQ(scalar("SELECT count(*) FROM t", {}, other.get()).asInt(), 1);
}

TEST_F(SqliteTest, RollbackUndoesEverythingSinceStartTransaction) {
  exec("CREATE TABLE t (v INTEGER)");
  exec("INSERT INTO t VALUES (1)");
  db->startTransaction();
  EXPECT_TRUE(db->inTransaction());
  auto insert = db->createStatement();
  insert->prepare("INSERT INTO t VALUES (?)");
  for (int i = 2; i <= 100; ++i) insert->execute(Row{Int(i)});
  exec("UPDATE t SET v = -v WHERE v = 1");
  EXPECT_EQ(scalar("SELECT count(*) FROM t").asInt(), 100);
  db->rollback();
  EXPECT_FALSE(db->inTransaction());

  EXPECT_EQ(scalar("SELECT group_concat(v) FROM t").asText(), "1");
  // The file itself holds only the committed row.
  db.reset();
  auto reopened = open();
  EXPECT_EQ(scalar("SELECT group_concat(v) FROM t", {}, reopened.get()).asText(), "1");
}

TEST_F(SqliteTest, CommitMakesTheTransactionDurableAndReturnsToAutoCommit) {
  exec("CREATE TABLE t (v INTEGER)");
  db->startTransaction();
  exec("INSERT INTO t VALUES (1)");
  db->commit();
  EXPECT_FALSE(db->inTransaction());
  exec("INSERT INTO t VALUES (2)");  // auto-committed again
  db->rollback();                    // nothing open: nothing to undo
  db.reset();
  auto reopened = open();
  EXPECT_EQ(scalar("SELECT group_concat(v) FROM t", {}, reopened.get()).asText(), "1,2");
}

TEST_F(SqliteTest, CommitAndRollbackWithoutATransactionDoNothing) {
  EXPECT_NO_THROW(db->commit());
  EXPECT_NO_THROW(db->rollback());
  EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqliteTest, StartTransactionInsideATransactionFails) {
  db->startTransaction();
  EXPECT_THROW(db->startTransaction(), DatabaseError);
  EXPECT_TRUE(db->inTransaction());
  db->rollback();
}

// A failed statement inside a transaction undoes itself only; the rows before it stay in
// the transaction (the mover records the failed row and goes on).
TEST_F(SqliteTest, AFailedStatementLeavesTheTransactionOpen) {
  exec("CREATE TABLE t (v INTEGER PRIMARY KEY)");
  db->startTransaction();
  auto insert = db->createStatement();
  insert->prepare("INSERT INTO t VALUES (?)");
  insert->execute(Row{Int(1)});
  EXPECT_THROW(insert->execute(Row{Int(1)}), DatabaseError);
  insert->execute(Row{Int(2)});
  EXPECT_TRUE(db->inTransaction());
  db->commit();
  EXPECT_EQ(scalar("SELECT group_concat(v) FROM t").asText(), "1,2");
}

}  // namespace
}  // namespace tarlic::test
