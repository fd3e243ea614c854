// The batched execute: each row's outcome, a refused row in the middle of a batch found
// and reported while every other row is written exactly once, inside and outside an
// explicit transaction, through array binding (InnoDB) and row by row (MyISAM); rows
// affected are the rows an UPDATE matched, also when it changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using MysqlBatch = MysqlFixture;

// One run of the refused-row test. The engine is what varies the driver's way of writing; MyISAM
// has no transactions, so for its two cases the start and the commit change nothing about the
// rows, and the outcomes must still be the same as with InnoDB.
struct BatchCase {
  const char* name;
  const char* engine;
  bool transaction;  // inside an explicit transaction, committed afterwards
};

// Rows 1..6; row 3 repeats the key of row 1 and row 5's text is too long: both fail,
// alone.
std::vector<Value> BatchRows() {
  // The values of all rows stand one after another in a flat list, key then text, so the 12 values
  // are cut into 6 rows by the width 2 given to ParamRows. A width that does not match the
  // placeholders would shift every following row.
  std::vector<Value> values;
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "a"}, {2, "b"}, {1, "dup"}, {4, "d"}, {5, "far too long"}, {6, "f"}};
  for (const auto& [key, text] : rows) {
    values.push_back(Int(key));
    values.push_back(Text(text));
  }
  return values;
}

TEST_F(MysqlBatch, ARefusedRowFailsAloneAndEveryOtherRowIsWrittenOnce) {
  const std::vector<BatchCase> cases = {
      {"array binding, autocommit", "InnoDB", false},
      {"array binding, transaction", "InnoDB", true},
      {"row by row, autocommit", "MyISAM", false},
      {"row by row, transaction", "MyISAM", true},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine belongs to the table, and rows left by the case before would turn good keys into
    // duplicates, so each case starts from a new table.
    Exec("drop table if exists t");
    Exec(std::string("create table t (k int primary key, s varchar(5)) engine=") + c.engine);
    // This has to come after the create table: DDL commits implicitly in MySQL and would end a
    // transaction started earlier.
    if (c.transaction) conn_->startTransaction();
    auto insert = conn_->createStatement();
    insert->prepare("insert into t (k, s) values (?, ?)");
    const std::vector<Value> values = BatchRows();
    // Declared outside the loop because the check after it reads the outcomes of the second round.
    std::vector<driver::BatchOutcome> outcomes;
    // In the second round keys 1, 2, 4 and 6 are in the table from the first one. Key 5 is not,
    // but its row is refused again for its text, 12 characters for a varchar(5), so all six rows
    // fail.
    for (int round = 0; round < 2; ++round) {  // the second round: every key taken
      insert->executeBatch(driver::ParamRows{values, 2}, outcomes);
      ASSERT_EQ(outcomes.size(), 6u);
      for (size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        // The index counts from 0: 2 is the row that repeats key 1, 4 is the row with the long
        // text. A good row that was sent twice would show here too, since its second copy would be
        // refused as a duplicate of the first.
        const bool fails = round == 1 || i == 2 || i == 4;
        EXPECT_EQ(outcomes[i].ok(), !fails) << outcomes[i].message;
        if (fails) {
          // Row scope says that only this row is lost and the batch goes on, unlike the Connection
          // scope that ends it in ALostConnectionEndsTheBatchAsTheConnectionsFailure.
          EXPECT_EQ(outcomes[i].scope, FailureScope::Row);
          EXPECT_FALSE(outcomes[i].message.empty());
        } else {
          EXPECT_EQ(outcomes[i].rowsAffected, 1);
        }
      }
    }
    EXPECT_TRUE(Contains(outcomes[0].message, "Duplicate entry")) << outcomes[0].message;
    // The commit follows a round in which every row was refused. The four rows of the first round
    // must survive that, so a refusal may not roll back the transaction as a whole.
    if (c.transaction) conn_->commit();
    EXPECT_FALSE(conn_->inTransaction());
    EXPECT_EQ(
        Rows("select k, s from t order by k"),
        (std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}, {"4", "d"}, {"6", "f"}}));
  }
}

// Two rows of nine columns: one with a value in every column, one with nulls in all but the key.
// Each column of the array so carries a value and a null side by side, and a null must not disturb
// its neighbour.
TEST_F(MysqlBatch, AnArrayOfEveryTypeArrivesExactly) {
  Exec(
      "create table t (k int primary key, b boolean, f double, d decimal(20,6), dt date, "
      "tm time(6), ts datetime(6), s varchar(10), x varbinary(10)) engine=InnoDB");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The values sit at the edges of their columns: the decimal uses all 20 digits (14 before the
  // point, 6 after), the timestamp has a single microsecond. The binary text is built with its
  // length, 2, because it starts with a zero byte, at which a plain C string would end.
  const std::vector<Value> values = {Int(1),
                                     Bool(true),
                                     Dbl(0.1),
                                     Dec("-12345678901234.123456"),
                                     Day(1, 1, 1),
                                     Clock(23, 59, 59, 999999),
                                     Stamp(2024, 2, 29, 12, 0, 0, 1),
                                     Text("Grüße 😀"),
                                     Bin(std::string("\0\xff", 2)),
                                     Int(2),
                                     Null(),
                                     Null(),
                                     Null(),
                                     Null(),
                                     Null(),
                                     Null(),
                                     Null(),
                                     Null()};
  std::vector<driver::BatchOutcome> outcomes;
  insert->executeBatch(driver::ParamRows{values, 9}, outcomes);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].ok() && outcomes[1].ok()) << outcomes[0].message;
  EXPECT_EQ(
      Rows("select * from t order by k"),
      (std::vector<std::vector<std::string>>{
          {"1", "True", "0.1", "-12345678901234.123456", "0001-01-01", "23:59:59.999999",
           "2024-02-29 12:00:00.000001", "Grüße 😀", Bin(std::string("\0\xff", 2)).asText()},
          {"2", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"}}));
}

// The column keeps 2 places and 2.125 has 3, so the middle row is refused. In a batch this arrives
// as that row's outcome, while a single execute throws a ConversionError for the same kind of
// value. The rows before and after it are still written, 3.5 as 3.50.
TEST_F(MysqlBatch, AValueTheColumnWouldRoundFailsOnlyItsRow) {
  Exec("create table t (k int primary key, d decimal(6,2)) engine=InnoDB");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t (k, d) values (?, ?)");
  const std::vector<Value> values = {Int(1), Dec("1.10"), Int(2), Dec("2.125"), Int(3), Dec("3.5")};
  std::vector<driver::BatchOutcome> outcomes;
  insert->executeBatch(driver::ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].ok());
  EXPECT_FALSE(outcomes[1].ok());
  EXPECT_TRUE(Contains(outcomes[1].message, "value 2.125 has more decimal places"))
      << outcomes[1].message;
  EXPECT_TRUE(outcomes[2].ok());
  EXPECT_EQ(Rows("select k, d from t order by k"),
            (std::vector<std::vector<std::string>>{{"1", "1.10"}, {"3", "3.50"}}));
}

// By default MySQL counts only the rows an UPDATE really changed, which would make the first count
// 0 here. The connection has to ask for matched rows instead, and both the single execute and the
// batch must report them.
TEST_F(MysqlBatch, AnUpdateCountsTheRowsItMatchedAlsoWhenNothingChanges) {
  Exec("create table t (k int primary key, s varchar(5))");
  Exec("insert into t values (1, 'a'), (2, 'b')");
  const std::vector<Value> same = {Text("a"), Int(1)};
  EXPECT_EQ(Exec("update t set s = ? where k = ?", same), 1);
  auto update = conn_->createStatement();
  update->prepare("update t set s = ? where k = ?");
  const std::vector<Value> values = {Text("a"), Int(1), Text("x"), Int(2), Text("y"), Int(3)};
  std::vector<driver::BatchOutcome> outcomes;
  // Key 3 is not in the table: its row reports 0 rows affected.
  update->executeBatch(driver::ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].rowsAffected, 1);  // matched, value unchanged
  EXPECT_EQ(outcomes[1].rowsAffected, 1);
  EXPECT_EQ(outcomes[2].rowsAffected, 0);  // no such row
  // The two rows deleted show that the batch really stored 'x' for key 2 and left 'a' on key 1.
  EXPECT_EQ(Exec("delete from t where s = 'a' or s = 'x'"), 2);
}

TEST_F(MysqlBatch, ALostConnectionEndsTheBatchAsTheConnectionsFailure) {
  Exec("create table t (k int primary key, s varchar(5)) engine=InnoDB");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t (k, s) values (?, ?)");
  const std::vector<Value> values = {Int(1), Text("a"), Int(2), Text("b")};
  std::vector<driver::BatchOutcome> outcomes;
  // Both rounds share one table, so what the first one leaves there is still present in the
  // second.
  for (const bool transaction : {false, true}) {
    SCOPED_TRACE(transaction);
    // The connection of the round before was killed, so the round needs a new one, and a statement
    // prepared on it.
    conn_ = Open();
    insert = conn_->createStatement();
    insert->prepare("insert into t (k, s) values (?, ?)");
    if (transaction) conn_->startTransaction();
    // A batch before, so that the next one goes straight to the server.
    const std::vector<Value> before = {Int(transaction ? 12 : 10), Text("x"),
                                       Int(transaction ? 13 : 11), Text("y")};
    // The keys differ per round, 10 and 11, then 12 and 13, because the first pair was written in
    // autocommit and is still in the table. They all lie above 9, so the count at the end, k < 10,
    // sees only rows of the batch that must fail.
    insert->executeBatch(driver::ParamRows{before, 2}, outcomes);
    ASSERT_EQ(outcomes.size(), 2u);
    const std::string id = Rows("select connection_id()").at(0).at(0);
    // The kill goes through a second connection, which also does the counting afterwards, when
    // conn_ can no longer be used.
    auto other = Open();
    Exec("kill connection " + id, {}, other.get());
    insert->executeBatch(driver::ParamRows{values, 2}, outcomes);
    // Two rows were given and one outcome comes back: the list ends at the row where the
    // connection was lost. A caller may therefore not assume as many outcomes as rows.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].scope, FailureScope::Connection) << outcomes[0].message;
    EXPECT_EQ(Rows("select count(*) from t where k < 10", other.get()),
              (std::vector<std::vector<std::string>>{{"0"}}));
  }
}

// The savepoint statements go through Exec as plain SQL. Rolling back to s1 undoes key 2 but
// leaves the transaction open, so key 3 still belongs to it and is committed together with key 1.
TEST_F(MysqlBatch, SavepointsUndoPartOfATransaction) {
  Exec("create table t (k int primary key)");
  conn_->startTransaction();
  Exec("insert into t values (1)");
  Exec("savepoint s1");
  Exec("insert into t values (2)");
  Exec("rollback to savepoint s1");
  Exec("insert into t values (3)");
  conn_->commit();
  EXPECT_EQ(Rows("select k from t order by k"),
            (std::vector<std::vector<std::string>>{{"1"}, {"3"}}));
}

}  // namespace
}  // namespace tarlic::test
