// A batched execute runs one prepared statement over many parameter rows and tells each
// row's fate: the rows it affected, or its failure with the failure's scope. A row the
// server refuses does not stop the rows after it; a failure every row would meet does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "DriverRows.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;

class ExecuteBatchTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    database_ = CreateDb("batch");
    db_ = database_->Connect();
    ExecSql(*db_,
            "create table T (ID integer not null primary key, NAME varchar(5) check (NAME <> "
            "'bad'))");
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<driver::Connection> db_;
};

TEST_P(ExecuteBatchTest, ARefusedRowIsReportedWithItsScopeAndTheOthersStillRun) {
  auto st = db_->createStatement();
  st->prepare("insert into T (ID, NAME) values (?, ?)");
  const std::vector<Value> values{Int(1), Text("a"),    // runs
                                  Int(1), Text("b"),    // duplicate key
                                  Int(2), Text("bad"),  // check constraint
                                  Int(3), Text("c")};   // runs
  std::vector<BatchOutcome> outcomes;
  st->executeBatch(ParamRows{values, 2}, outcomes);

  ASSERT_EQ(outcomes.size(), 4u);
  for (size_t i : {0u, 3u}) {
    EXPECT_TRUE(outcomes[i].ok()) << i << ": " << outcomes[i].message;
    EXPECT_EQ(outcomes[i].rowsAffected, 1) << i;
  }
  for (size_t i : {1u, 2u}) {
    ASSERT_FALSE(outcomes[i].ok()) << i;
    EXPECT_EQ(outcomes[i].scope, FailureScope::Row) << i;
    EXPECT_FALSE(outcomes[i].message.empty()) << i;
    EXPECT_THROW(std::rethrow_exception(outcomes[i].error), DatabaseError) << i;
  }
  EXPECT_EQ(QueryRows(*db_, "select ID, NAME from T order by ID"),
            (std::vector<Row>{{Int(1), Text("a")}, {Int(3), Text("c")}}));

  // The same outcome vector serves the next batch: one outcome per row, rows affected each.
  st->prepare("update T set NAME = ? where ID >= ?");
  const std::vector<Value> updates{Text("x"), Int(1), Text("y"), Int(9), Text("z"), Int(3)};
  st->executeBatch(ParamRows{updates, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].rowsAffected, 2);
  EXPECT_EQ(outcomes[1].rowsAffected, 0);
  EXPECT_EQ(outcomes[2].rowsAffected, 1);
  for (const BatchOutcome& o : outcomes) EXPECT_TRUE(o.ok()) << o.message;
}

TEST_P(ExecuteBatchTest, AValueThatDoesNotFitFailsOnlyItsRow) {
  auto st = db_->createStatement();
  st->prepare("insert into T (ID, NAME) values (?, ?)");
  const std::vector<Value> values{Text("not a number"), Text("a"), Int(7), Text("b")};
  std::vector<BatchOutcome> outcomes;
  st->executeBatch(ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 2u);
  ASSERT_FALSE(outcomes[0].ok());
  EXPECT_EQ(outcomes[0].scope, FailureScope::Row);
  EXPECT_TRUE(outcomes[1].ok()) << outcomes[1].message;
  EXPECT_EQ(QueryRows(*db_, "select ID from T"), (std::vector<Row>{{Int(7)}}));
}

// A move that stops at its first problem sends its batches so: the batch ends with the
// refused row, the rows before it are written and none after it, also where the driver
// sends the rows in blocks, arrays or a bulk load; inside a transaction it stays usable.
TEST_P(ExecuteBatchTest, ABatchThatStopsAtARefusalWritesOnlyTheRowsBeforeIt) {
  struct Case {
    const char* name;
    size_t refused;  // the row refused, of 600
    bool badValue;   // a value that does not fit, else a duplicate key
    bool inTransaction;
  };
  for (const Case& c : {Case{"duplicate key, auto-commit", 450, false, false},
                        Case{"duplicate key, in a transaction", 450, false, true},
                        Case{"value that does not fit", 37, true, false},
                        Case{"first row, in a transaction", 0, false, true}}) {
    SCOPED_TRACE(c.name);
    ExecSql(*db_, "delete from T");
    ExecSql(*db_, "insert into T (ID, NAME) values (100000, 'x')");
    std::vector<Value> values;
    for (size_t r = 0; r < 600; ++r) {
      if (r == c.refused && c.badValue)
        values.push_back(Text("not a number"));
      else
        values.push_back(Int(r == c.refused ? 100000 : static_cast<int64_t>(r) + 1));
      values.push_back(Text("n"));
    }
    auto st = db_->createStatement();
    st->prepare("insert into T (ID, NAME) values (?, ?)");
    if (c.inTransaction) db_->startTransaction();
    std::vector<BatchOutcome> outcomes;
    st->executeBatch(ParamRows{values, 2, true}, outcomes);
    ASSERT_EQ(outcomes.size(), c.refused + 1);
    for (size_t r = 0; r < c.refused; ++r)
      ASSERT_TRUE(outcomes[r].ok()) << r << ": " << outcomes[r].message;
    ASSERT_FALSE(outcomes.back().ok());
    EXPECT_EQ(outcomes.back().scope, FailureScope::Row);
    if (c.inTransaction) {
      ASSERT_TRUE(db_->inTransaction());
      db_->commit();
    }
    const Row landed =
        QueryRows(*db_, "select count(*), coalesce(max(ID), 0) from T where ID < 100000").at(0);
    EXPECT_EQ(landed.at(0).asInt(), static_cast<int64_t>(c.refused));
    EXPECT_EQ(landed.at(1).asInt(), static_cast<int64_t>(c.refused));
  }
}

TEST_P(ExecuteBatchTest, AStatementThatReturnsRowsIsNotBatched) {
  auto st = db_->createStatement();
  st->prepare("select ID from T where ID = ?");
  const std::vector<Value> values{Int(1)};
  std::vector<BatchOutcome> outcomes;
  EXPECT_THROW(st->executeBatch(ParamRows{values, 1}, outcomes), Error);
  EXPECT_FALSE(st->cursorOpen());
}

INSTANTIATE_TEST_SUITE_P(Backends, ExecuteBatchTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
