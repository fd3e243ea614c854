// Batches through ODBC array binding, on every open ODBC driver here: each row's outcome
// must be what the rows one by one give, however the driver reports an array (statuses per
// row, or stopping at the first refused row), across arrays and changes of value kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "DriverRows.h"
#include "OdbcContexts.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;

// Gives each test a database of its own with an empty table T, whose primary key is what refuses a
// repeated ID. Rows are written and counted through the one connection db_, so a count taken
// inside an open transaction sees that transaction's rows.
class OdbcBatchTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    database_ = CreateDb("batch");
    db_ = database_->Connect();
    ExecSql(*db_, "create table T (ID integer not null primary key, NAME varchar(20))");
  }

  int64_t Count() { return QueryRows(*db_, "select count(*) from T")[0][0].asInt(); }

  // Declared before db_ so that it is destroyed after it: the connection goes first, then the
  // database it was opened on.
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<driver::Connection> db_;
};

struct BatchCase {
  const char* what;
  size_t rows;
  // Zero-based, and never 0: row 0 has to run for its key to refuse the later ones.
  std::vector<size_t> duplicates;  // rows whose key repeats row 0's
  std::vector<size_t> badText;     // rows whose text is not UTF-8
};

TEST_P(OdbcBatchTest, EveryRowGetsTheOutcomeItWouldHaveAlone) {
  const std::vector<BatchCase> cases = {
      {"all rows run", 10, {}, {}},
      {"a refused row in the middle", 10, {4}, {}},
      {"refused rows first and last", 10, {1, 9}, {}},
      {"refused rows next to each other", 10, {3, 4, 5}, {}},
      {"a value that does not fit between refused rows", 10, {2, 6}, {4}},
      {"more rows than one array, refusals in several", 1100, {7, 1030, 1099}, {1050}},
  };
  auto st = db_->createStatement();
  st->prepare("insert into T (ID, NAME) values (?, ?)");
  // Shared by all cases, as the prepared statement is, so the size check also shows that a batch
  // leaves no outcomes of the previous one behind.
  std::vector<BatchOutcome> outcomes;
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys start at 1 again in every case, so rows left from the last one would be refused as
    // duplicates.
    ExecSql(*db_, "delete from T");
    std::vector<Value> values;
    std::vector<bool> fails(c.rows, false);
    for (size_t r = 0; r < c.rows; ++r) {
      values.push_back(Int(static_cast<int64_t>(r + 1)));
      values.push_back(Text("row " + std::to_string(r)));
    }
    for (size_t r : c.duplicates) {
      // A row takes two consecutive values, ID then NAME. For r = 4, values[8] changes from 5 to
      // 1, the key of row 0.
      values[r * 2] = Int(1);
      fails[r] = true;
    }
    for (size_t r : c.badText) {
      // The byte 0xFF occurs nowhere in UTF-8. The row's ID stays unique, so only the text can
      // make it fail.
      values[r * 2 + 1] = Text("\xff\xfe");
      fails[r] = true;
    }
    st->executeBatch(ParamRows{values, 2}, outcomes);
    ASSERT_EQ(outcomes.size(), c.rows);
    size_t ran = 0;
    for (size_t r = 0; r < c.rows; ++r) {
      EXPECT_EQ(outcomes[r].ok(), !fails[r]) << "row " << r << ": " << outcomes[r].message;
      if (outcomes[r].ok()) {
        EXPECT_EQ(outcomes[r].rowsAffected, 1) << r;
        ++ran;
      } else {
        EXPECT_EQ(outcomes[r].scope, FailureScope::Row) << r;
        EXPECT_FALSE(outcomes[r].message.empty()) << r;
      }
    }
    // The table must agree with the reported outcomes: refusals at 2, 4 and 6 out of 10 rows leave
    // 7.
    EXPECT_EQ(Count(), static_cast<int64_t>(ran));
  }
}

TEST_P(OdbcBatchTest, AParameterThatChangesKindAndNullsArriveAsGiven) {
  auto st = db_->createStatement();
  st->prepare("insert into T (ID, NAME) values (?, ?)");
  // NAME goes from text to null to integer and back within one batch. The integer 33 is read back
  // as the text "33", and the empty text must stay distinct from null.
  const std::vector<Value> values{Int(1), Text("a"), Int(2), Null(),     Int(3), Int(33),
                                  Int(4), Null(),    Int(5), Text("ü€"), Int(6), Text("")};
  std::vector<BatchOutcome> outcomes;
  st->executeBatch(ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 6u);
  for (const BatchOutcome& o : outcomes) EXPECT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(QueryRows(*db_, "select ID, NAME from T order by ID"),
            (std::vector<Row>{{Int(1), Text("a")},
                              {Int(2), Null()},
                              {Int(3), Text("33")},
                              {Int(4), Null()},
                              {Int(5), Text("ü€")},
                              {Int(6), Text("")}}));
}

TEST_P(OdbcBatchTest, ABatchInsideATransactionIsUndoneByRollback) {
  auto st = db_->createStatement();
  st->prepare("insert into T (ID, NAME) values (?, ?)");
  const std::vector<Value> values{Int(1), Text("a"), Int(1), Text("b"), Int(2), Text("c")};
  std::vector<BatchOutcome> outcomes;
  db_->startTransaction();
  st->executeBatch(ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].ok() && !outcomes[1].ok() && outcomes[2].ok());
  // The refused second row must neither undo the first nor keep the third from running.
  EXPECT_EQ(Count(), 2);
  db_->rollback();
  // Zero rows also shows that the batch committed nothing by itself.
  EXPECT_EQ(Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcBatchTest, ::testing::ValuesIn(OdbcContexts()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
