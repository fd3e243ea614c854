// The run report's collector: what becomes of the statements and problems it is fed.
#include "interpreter/RunReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarlic {
namespace {

// Feeds one report the events of five statements, in the order a run would send them, and reads
// the outcomes at the end. A statement is opened by StatementStarted, counts once it has a
// keyword, and is closed by StatementEnded, StatementFailed or the end of the run.
TEST(RunReportCollector, StatementOutcomesFollowTheirEndAndTheirMoves) {
  RunReport report;
  report.StatementStarted("a.tls", 1);
  report.StatementKeyword("Connect1");
  report.StatementEnded();
  report.StatementStarted("a.tls", 2);  // blanks only: no statement
  report.StatementEnded();
  report.StatementStarted("a.tls", 3);
  report.StatementKeyword("BatchMove1");
  // A move that ends while a statement is open is attached to it, and one problem is enough to
  // turn its outcome from ok into warnings.
  report.MoveEnded({}, {"ID=1; refused"});
  report.StatementEnded();
  report.StatementStarted("a.tls", 4);
  report.StatementKeyword("Execute2");
  // The failure itself closes the statement, so no StatementEnded follows and the next move finds
  // none open.
  report.StatementFailed("no such table", false);
  report.MoveEnded({}, {});  // outside any statement: belongs to none
  report.StatementStarted("a.tls", 5);
  report.StatementKeyword("BatchMove1");
  report.Ended(1, 1, 15);  // ended by the session's end, the statement still open

  const std::vector<ReportedStatement>& statements = report.Statements();
  ASSERT_EQ(statements.size(), 4u);
  const char* outcomes[] = {"ok", "warnings", "error", "interrupted"};
  const int lines[] = {1, 3, 4, 5};
  for (size_t i = 0; i < statements.size(); ++i) {
    EXPECT_EQ(statements[i].outcome, outcomes[i]) << i;
    EXPECT_EQ(statements[i].line, lines[i]) << i;
  }
  EXPECT_EQ(statements[2].message, "no such table");
  EXPECT_EQ(statements[1].moves.size(), 1u);
  EXPECT_TRUE(statements[2].moves.empty());
  EXPECT_EQ(report.ExitCode(), 1);
  EXPECT_EQ(report.Signal(), 15);
}

TEST(RunReportCollector, ProblemsAreAllCountedTheFirstHundredListedWithTheirKey) {
  std::vector<std::string> problems;
  problems.push_back("Transaction.Commit: lock conflict; deadlock");
  problems.push_back("; a row of a table without a key");
  // With the two problems above this makes 150, so the list must stop while the count goes on.
  for (int id = 1; id <= 148; ++id) problems.push_back("ID=" + std::to_string(id) + "; too long");
  RunReport report;
  report.StatementStarted("a.tls", 1);
  report.StatementKeyword("BatchMove1");
  report.MoveEnded({}, problems);
  const ReportedMove& move = report.Statements()[0].moves[0];
  EXPECT_EQ(move.problems, 150);
  ASSERT_EQ(move.listed.size(), RunReport::kListedProblems);
  // A "; " inside the text does not by itself make a key: here the whole text stays the message,
  // while a leading "; " below means an empty key and is removed.
  EXPECT_EQ(move.listed[0].key, "");
  EXPECT_EQ(move.listed[0].message, "Transaction.Commit: lock conflict; deadlock");
  EXPECT_EQ(move.listed[1].key, "");
  EXPECT_EQ(move.listed[1].message, "a row of a table without a key");
  // The last listed entry: two problems without a key come first, so index 99 holds ID 98.
  EXPECT_EQ(move.listed[99].key, "ID=98");
  EXPECT_EQ(move.listed[99].message, "too long");
}

}  // namespace
}  // namespace tarlic
