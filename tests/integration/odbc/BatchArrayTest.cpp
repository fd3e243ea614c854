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

  // An insert into T, prepared, and `rows` rows for it: keys 1, 2, ... and texts.
  std::unique_ptr<driver::Statement> Insert() {
    auto st = db_->createStatement();
    st->prepare("insert into T (ID, NAME) values (?, ?)");
    return st;
  }
  static std::vector<Value> NumberedRows(size_t rows) {
    std::vector<Value> values;
    for (size_t r = 0; r < rows; ++r) {
      values.push_back(Int(static_cast<int64_t>(r + 1)));
      values.push_back(Text("row " + std::to_string(r)));
    }
    return values;
  }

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
  auto st = Insert();
  std::vector<BatchOutcome> outcomes;
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExecSql(*db_, "delete from T");
    std::vector<Value> values = NumberedRows(c.rows);
    std::vector<bool> fails(c.rows, false);
    for (size_t r : c.duplicates) {
      values[r * 2] = Int(1);
      fails[r] = true;
    }
    for (size_t r : c.badText) {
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
    EXPECT_EQ(Count(), static_cast<int64_t>(ran));
  }
}

TEST_P(OdbcBatchTest, AParameterThatChangesKindAndNullsArriveAsGiven) {
  auto st = Insert();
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
  auto st = Insert();
  const std::vector<Value> values{Int(1), Text("a"), Int(1), Text("b"), Int(2), Text("c")};
  std::vector<BatchOutcome> outcomes;
  db_->startTransaction();
  st->executeBatch(ParamRows{values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].ok() && !outcomes[1].ok() && outcomes[2].ok());
  EXPECT_EQ(Count(), 2);
  db_->rollback();
  EXPECT_EQ(Count(), 0);
}

// A batch that stops at its first refusal, however the driver leaves an array around the
// refused row (rows after it run, the array stopped, or the whole array undone): exactly the
// rows before it are written, committed in auto-commit (and the connection back in it), left
// in the caller's transaction, which stays usable, inside one.
struct StopCase {
  const char* what;
  size_t rows;
  size_t refused;
  enum { KeyTaken, KeyOfAnEarlierRow, BadText } why;
  bool inTransaction;
};

TEST_P(OdbcBatchTest, ABatchThatStopsAtItsFirstRefusalWritesExactlyTheRowsBeforeIt) {
  const std::vector<StopCase> cases = {
      {"a refusal in a later array than the first", 2100, 1500, StopCase::KeyTaken, false},
      {"the first row refused", 600, 0, StopCase::KeyTaken, false},
      {"the last row refused", 1100, 1099, StopCase::KeyTaken, false},
      {"a key that repeats an earlier row of its array", 1100, 700, StopCase::KeyOfAnEarlierRow,
       false},
      {"a value that fails conversion", 1100, 600, StopCase::BadText, false},
      {"in a transaction, a refusal in a later array than the first", 2100, 1500,
       StopCase::KeyTaken, true},
      {"in a transaction, the first row refused", 600, 0, StopCase::KeyTaken, true},
      {"in a transaction, a value that fails conversion", 1100, 600, StopCase::BadText, true},
  };
  constexpr int64_t kTaken = 100000;
  auto other = database_->Connect();
  auto st = Insert();
  std::vector<BatchOutcome> outcomes;
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExecSql(*db_, "delete from T");
    ExecSql(*db_, "insert into T (ID, NAME) values (100000, 'taken')");
    std::vector<Value> values = NumberedRows(c.rows);
    if (c.why == StopCase::KeyTaken) values[c.refused * 2] = Int(kTaken);
    if (c.why == StopCase::KeyOfAnEarlierRow) values[c.refused * 2] = Int(201);
    if (c.why == StopCase::BadText) values[c.refused * 2 + 1] = Text("\xff\xfe");
    if (c.inTransaction) db_->startTransaction();
    st->executeBatch(ParamRows{values, 2, true}, outcomes);

    ASSERT_EQ(outcomes.size(), c.refused + 1);
    for (size_t r = 0; r < c.refused; ++r) {
      ASSERT_TRUE(outcomes[r].ok()) << r << ": " << outcomes[r].message;
      ASSERT_EQ(outcomes[r].rowsAffected, 1) << r;
    }
    const BatchOutcome& last = outcomes.back();
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.scope, FailureScope::Row);
    EXPECT_FALSE(last.message.empty());
    try {
      std::rethrow_exception(last.error);
    } catch (const ConversionError&) {
      EXPECT_EQ(c.why, StopCase::BadText) << last.message;
    } catch (const DatabaseError&) {
      EXPECT_NE(c.why, StopCase::BadText) << last.message;
    }

    std::vector<Row> written;
    for (size_t r = 0; r < c.refused; ++r) written.push_back({Int(static_cast<int64_t>(r + 1))});
    written.push_back({Int(kTaken)});
    const std::string ids = "select ID from T order by ID";
    EXPECT_EQ(QueryRows(*db_, ids), written);
    EXPECT_EQ(db_->inTransaction(), c.inTransaction);
    // Still usable, and still the caller's choice of transaction: a row written now is
    // committed at once in auto-commit, undone with the batch's rows inside a transaction.
    ExecSql(*db_, "insert into T (ID, NAME) values (0, 'after')");
    written.insert(written.begin(), Row{Int(0)});
    if (c.inTransaction) {
      EXPECT_EQ(QueryRows(*db_, ids), written);
      db_->rollback();
      EXPECT_EQ(QueryRows(*other, ids), (std::vector<Row>{{Int(kTaken)}}));
    } else {
      EXPECT_EQ(QueryRows(*other, ids), written);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcBatchTest, ::testing::ValuesIn(OdbcContexts()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
