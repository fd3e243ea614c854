// Firebird's own side of rows affected and transactions: its statement forms beside
// triggers, the transaction a cursor keeps, and COMMIT and ROLLBACK sent as statements.
#include "FirebirdFixture.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

TEST_F(FirebirdTest, ExecuteReportsRowsAffected) {
  exec("CREATE TABLE T (ID INTEGER, S VARCHAR(5))");
  exec("CREATE TABLE AUDIT (ID INTEGER)");
  // A trigger's own writes are not the statement's rows.
  exec(
      "CREATE TRIGGER T_AU FOR T AFTER UPDATE OR DELETE AS "
      "BEGIN INSERT INTO AUDIT VALUES (OLD.ID); INSERT INTO AUDIT VALUES (OLD.ID); END");
  struct Case {
    const char* sql;
    int64_t rows;
  } cases[] = {
      {"INSERT INTO T VALUES (1, 'a')", 1},
      {"INSERT INTO T SELECT 2, 'b' FROM RDB$DATABASE UNION ALL SELECT 3, 'c' FROM RDB$DATABASE",
       2},
      {"UPDATE T SET S = 'x' WHERE ID >= 2", 2},
      {"UPDATE OR INSERT INTO T (ID, S) VALUES (1, 'u') MATCHING (ID)", 1},
      {"DELETE FROM T", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(exec(c.sql), c.rows) << c.sql;
}

// Transactions that `db` has open, as another connection sees them.
int64_t OpenTransactions(FirebirdTest& t, Connection& db) {
  const Value id = FirebirdTest::query(db, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")[0][0];
  auto other = t.open();
  return FirebirdTest::query(*other,
                             "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?",
                             {id})[0][0]
      .asInt();
}

// A cursor opened in auto-commit mode holds its own transaction until it is read to the end:
// meanwhile other statements commit on their own.
TEST_F(FirebirdTest, AutoCommitCursorKeepsItsTransactionUntilClosed) {
  exec("CREATE TABLE T (ID INTEGER)");
  for (int i = 1; i <= 3; ++i) exec("INSERT INTO T VALUES (?)", {Int(i)});
  EXPECT_EQ(OpenTransactions(*this, *db_), 0);
  auto cursor = db_->createStatement();
  cursor->prepare("SELECT ID FROM T ORDER BY ID");
  EXPECT_EQ(cursor->execute({}), -1);
  EXPECT_TRUE(cursor->cursorOpen());
  Row row(1);
  ASSERT_TRUE(cursor->fetch(row));
  EXPECT_EQ(row[0], Int(1));
  exec("INSERT INTO T VALUES (4)");  // commits by itself while the cursor is open
  auto other = open();
  EXPECT_EQ(query(*other, "SELECT COUNT(*) FROM T"), (std::vector<Row>{{Int(4)}}));
  EXPECT_EQ(OpenTransactions(*this, *db_), 1);
  int rows = 1;
  while (cursor->fetch(row)) ++rows;
  // Read committed: the cursor's result is what was committed when it was opened; the row
  // committed meanwhile belongs to the next query, not to this one.
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(cursor->cursorOpen());
  EXPECT_FALSE(cursor->fetch(row));  // after the end it stays at the end
  EXPECT_EQ(OpenTransactions(*this, *db_), 0);
}

TEST_F(FirebirdTest, CloseCursorEndsTheCursorTransaction) {
  exec("CREATE TABLE T (ID INTEGER)");
  exec("INSERT INTO T VALUES (1)");
  exec("INSERT INTO T VALUES (2)");
  auto cursor = db_->createStatement();
  cursor->prepare("SELECT ID FROM T");
  cursor->execute({});
  Row row(1);
  ASSERT_TRUE(cursor->fetch(row));
  EXPECT_EQ(OpenTransactions(*this, *db_), 1);
  cursor->closeCursor();
  EXPECT_FALSE(cursor->cursorOpen());
  EXPECT_EQ(OpenTransactions(*this, *db_), 0);
  // Executing again while a cursor is open closes the old one first.
  cursor->execute({});
  cursor->execute({});
  EXPECT_EQ(OpenTransactions(*this, *db_), 1);
  cursor.reset();
  EXPECT_EQ(OpenTransactions(*this, *db_), 0);
}

// Ending the explicit transaction ends its cursors; reading on must not look like the end
// of the rows.
TEST_F(FirebirdTest, CursorEndedWithItsTransactionRaisesOnFetch) {
  exec("CREATE TABLE T (ID INTEGER)");
  exec("INSERT INTO T VALUES (1)");
  exec("INSERT INTO T VALUES (2)");
  db_->startTransaction();
  auto cursor = db_->createStatement();
  cursor->prepare("SELECT ID FROM T");
  cursor->execute({});
  Row row(1);
  ASSERT_TRUE(cursor->fetch(row));
  db_->commit();
  EXPECT_FALSE(cursor->cursorOpen());
  EXPECT_THROW(cursor->fetch(row), Error);
  // The statement itself stays usable.
  cursor->execute({});
  int rows = 0;
  while (cursor->fetch(row)) ++rows;
  EXPECT_EQ(rows, 2);
}

// COMMIT and ROLLBACK sent as statements end the connection's transaction, so it does not
// believe a transaction is still open.
TEST_F(FirebirdTest, CommitAndRollbackStatementsEndTheExplicitTransaction) {
  exec("CREATE TABLE T (ID INTEGER)");
  auto other = open();
  db_->startTransaction();
  exec("INSERT INTO T VALUES (1)");
  EXPECT_EQ(exec("COMMIT"), 0);
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(query(*other, "SELECT COUNT(*) FROM T"), (std::vector<Row>{{Int(1)}}));
  db_->startTransaction();
  exec("INSERT INTO T VALUES (2)");
  exec("ROLLBACK");
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(query("SELECT COUNT(*) FROM T"), (std::vector<Row>{{Int(1)}}));
  exec("COMMIT");  // nothing open: nothing to do
}

}  // namespace
}  // namespace tarlic::test
