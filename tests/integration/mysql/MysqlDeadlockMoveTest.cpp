// A move in append-update whose transaction the server rolls back (a deadlock with another
// connection, made on purpose) ends as an error: the report counts the rows that committed,
// and no row of the rolled-back transaction, neither its updates nor the inserts that were
// to follow them, is in the table afterwards. The real tarlic executable against a driver
// connection of the test.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "E2EFixture.h"
#include "MysqlFixture.h"
#include "ScratchDir.h"
#include "ScriptRun.h"

namespace tarlic::test {
namespace {

using MysqlDeadlockMove = MysqlFixture;

TEST_F(MysqlDeadlockMove, TheReportCountsTheCommittedRowsAndNothingOfTheRolledBackOnesLands) {
  // The destination holds the odd keys: each packet of 100 rows updates 50 and inserts 50.
  Exec("create table t (k int primary key, v varchar(10)) engine=InnoDB");
  Exec("insert into t select seq, 'old' from seq_1_to_999_step_2");
  Exec("create table src (k int primary key, v varchar(10)) engine=InnoDB");
  Exec("insert into src select seq, 'new' from seq_1_to_1000");
  Exec("create table heavy (k int primary key) engine=InnoDB");

  driver::ConnectParams params = db_->Params();
  params.properties.emplace_back("innodb_lock_wait_timeout", "60");
  auto other = driver::OpenMysqlConnection(params);
  other->startTransaction();
  // Heavier than any packet of the move, so that the server rolls back the move's.
  Exec("insert into heavy select seq from seq_1_to_5000", {}, other.get());
  Exec("update t set v = 'other' where k = 551", {}, other.get());
  const std::string otherThread = Rows("select connection_id()", other.get())[0][0];

  ScratchDir dir;
  std::future<RunResult> run = std::async(std::launch::async, [&] {
    return RunScriptIn(TARLIC_BINARY, dir,
                       "Connect1 \"" + db_->Url() + "\";\nConnect2 \"" + db_->Url() +
                           "\";\nCommitCount 100;\n"
                           "Select1 \"select k, v from src order by k\";\n"
                           "BatchMove1 t \"\" batAppendUpdate off off;\n");
  });
  // The move's packet 501-600 has updated row 521 and waits for row 551; asking for 521
  // closes the circle.
  EXPECT_TRUE(AwaitWaitingStatement("lower(INFO) like 'update%' and ID <> " + otherThread, 40))
      << "the move never waited for row 551";
  Exec("update t set v = 'other' where k = 521", {}, other.get());
  const RunResult result = run.get();
  other->commit();

  EXPECT_EQ(result.exitCode, 1) << result.log;
  EXPECT_TRUE(Contains(result.log, "the server rolled the whole transaction back")) << result.log;
  EXPECT_EQ(ReportValues(result.log, "UpdateCount  : "), std::vector<std::string>{"250"})
      << result.log;
  EXPECT_EQ(ReportValues(result.log, "AppendCount  : "), std::vector<std::string>{"250"})
      << result.log;
  // Rows 1-500 moved; the odd rows after them as they were, no even one after 500.
  EXPECT_EQ(
      Rows("select v, count(*), min(k), max(k) from t group by v order by v"),
      (std::vector<std::vector<std::string>>{
          {"new", "500", "1", "500"}, {"old", "248", "501", "999"}, {"other", "2", "521", "551"}}));
}

}  // namespace
}  // namespace tarlic::test
