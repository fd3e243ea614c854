// A transaction the server rolls back by itself (here a deadlock made on purpose: each of two
// connections updates a row the other has locked, the lighter one becoming the victim): the
// batch ends at the row that met it, as a failure of more than the row that says the server
// rolled the transaction back; the connection is no longer in a transaction; no statement is
// sent as if still inside it (neither the batch's savepoint nor the statements prepared in
// it), and none of its rows stays in the table. Row by row and through array binding.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

constexpr const char* kRolledBack = "the server rolled the whole transaction back";

class MysqlRolledBack : public MysqlFixture {
 protected:
  void SetUp() override {
    MysqlFixture::SetUp();
    Exec("create table t (k int primary key, v int) engine=InnoDB");
    Exec("insert into t values (1, 0), (2, 0), (3, 0), (4, 0), (5, 0)");
    Exec("create table heavy (k int primary key) engine=InnoDB");
    // Lock waits end the test, not the server's 50 seconds, should the deadlock not come.
    driver::ConnectParams params = db_->Params();
    params.properties.emplace_back("innodb_lock_wait_timeout", "30");
    victim_ = driver::OpenMysqlConnection(params);
    other_ = driver::OpenMysqlConnection(params);
    // The other transaction writes thousands of rows first, so that the server, which rolls
    // back the transaction that wrote less, picks the victim's.
    other_->startTransaction();
    Exec("insert into heavy select seq from seq_1_to_5000", {}, other_.get());
  }

  void TearDown() override {
    victim_.reset();
    other_.reset();
    MysqlFixture::TearDown();
  }

  // Runs `batch` on a thread of its own; once it waits for a lock, the other transaction
  // asks for row 1, which the victim holds: a deadlock.
  void DeadlockDuring(const std::function<void()>& batch) {
    const std::string victimThread = Rows("select connection_id()", victim_.get())[0][0];
    std::future<void> running = std::async(std::launch::async, batch);
    EXPECT_TRUE(AwaitWaitingStatement("ID = " + victimThread)) << "the batch never waited";
    Exec("update t set v = 21 where k = 1", {}, other_.get());
    running.get();
  }

  std::unique_ptr<driver::Connection> victim_;
  std::unique_ptr<driver::Connection> other_;
};

void ExpectRolledBack(const driver::BatchOutcome& outcome) {
  EXPECT_FALSE(outcome.ok());
  EXPECT_NE(outcome.scope, FailureScope::Row);
  EXPECT_TRUE(Contains(outcome.message, kRolledBack)) << outcome.message;
  EXPECT_EQ(outcome.sqlState, "40001");
}

TEST_F(MysqlRolledBack, RowByRowTheBatchEndsAtTheRowAndTheTransactionIsGone) {
  Exec("update t set v = 20 where k = 2", {}, other_.get());
  victim_->startTransaction();
  Exec("update t set v = 10 where k = 1", {}, victim_.get());
  auto update = victim_->createStatement();
  update->prepare("update t set v = ? where k = ?");
  // Row 3 is written, row 2 waits for the other transaction, rows 4 and 5 would follow.
  const std::vector<Value> rows = {Int(13), Int(3), Int(12), Int(2),
                                   Int(14), Int(4), Int(15), Int(5)};
  std::vector<driver::BatchOutcome> outcomes;
  DeadlockDuring([&] { update->executeBatch(driver::ParamRows{rows, 2}, outcomes); });

  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].ok());
  ExpectRolledBack(outcomes[1]);
  EXPECT_FALSE(victim_->inTransaction());

  // The statements prepared inside it do not run outside it, batched or alone...
  const std::vector<Value> more = {Int(15), Int(5)};
  update->executeBatch(driver::ParamRows{more, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].ok());
  EXPECT_NE(outcomes[0].scope, FailureScope::Row);
  EXPECT_THROW(update->execute(more), DatabaseError);
  other_->commit();
  EXPECT_EQ(Rows("select k, v from t order by k"),
            (std::vector<std::vector<std::string>>{
                {"1", "21"}, {"2", "20"}, {"3", "0"}, {"4", "0"}, {"5", "0"}}));

  // ...until its owner has ended it: then they run again, committing each row by itself.
  victim_->rollback();
  EXPECT_EQ(update->execute(more), 1);
  EXPECT_EQ(Rows("select v from t where k = 5")[0][0], "15");
}

TEST_F(MysqlRolledBack, AnArrayBatchGoesNotBackToItsSavepointNorOn) {
  Exec("create table t2 (k int primary key) engine=InnoDB");
  Exec("insert into t2 values (100)", {}, other_.get());
  victim_->startTransaction();
  Exec("update t set v = 10 where k = 1", {}, victim_.get());
  auto insert = victim_->createStatement();
  insert->prepare("insert into t2 (k) values (?)");
  // Key 100 waits for the other transaction's insert of it to end.
  const std::vector<Value> rows = {Int(99), Int(100), Int(101)};
  std::vector<driver::BatchOutcome> outcomes;
  DeadlockDuring([&] { insert->executeBatch(driver::ParamRows{rows, 1}, outcomes); });

  ASSERT_EQ(outcomes.size(), 1u);
  ExpectRolledBack(outcomes[0]);
  EXPECT_FALSE(victim_->inTransaction());
  EXPECT_EQ(Rows("show session status like 'Com_savepoint'", victim_.get())[0][1], "1");
  EXPECT_EQ(Rows("show session status like 'Com_rollback_to_savepoint'", victim_.get())[0][1], "0");
  other_->commit();
  EXPECT_EQ(Rows("select k from t2 order by k"), (std::vector<std::vector<std::string>>{{"100"}}));
  EXPECT_EQ(Rows("select v from t where k = 1")[0][0], "21");
}

}  // namespace
}  // namespace tarlic::test
