// Script transactions on a real Firebird destination: nesting, the commit that counts, the
// empty statement's rollback, and a move inside a script transaction.
#include <algorithm>
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

// Checks when rows written by a script become permanent in a Firebird database. SetUp creates an
// empty T, each test runs a script against it as connection 2, and Ids then reads the table
// through a new connection. Because that connection opens after the run, it sees committed rows
// only, which lets a missing ID stand for a rollback or an open transaction.
class Transactions : public E2ETest {
 protected:
  void SetUp() override {
    auto db = Open(Firebird(), "t", true);
    db->Exec("create table T (ID integer not null primary key, NAME varchar(20))");
  }
  std::string Connect2() const { return "Connect2 \"" + Url(Firebird(), "t") + "\";\n"; }
  std::vector<int64_t> Ids() {
    std::vector<int64_t> ids;
    for (const Row& row : Open(Firebird(), "t")->Query("select ID from T order by ID"))
      ids.push_back(row.at(0).asInt());
    return ids;
  }
  // Compares whole lines, so a longer line that merely contains the text is not counted.
  static int64_t Lines(const std::string& log, const std::string& text) {
    const std::vector<std::string> lines = LogLines(log);
    return std::count(lines.begin(), lines.end(), text);
  }
};

// Two starts and two commits must give one line of each kind in the log, since only the outermost
// pair acts on the database.
TEST_F(Transactions, NestedStartsCommitOnceAtTheOutermostCommit) {
  const RunResult run = Run(Connect2() +
                            "StartTransaction2;\nStartTransaction2;\n"
                            "Execute2 \"insert into T values (1, 'a')\";\n"
                            "Commit2;\nCommit2;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Lines(run.log, "Start transaction : DB2"), 1) << run.log;
  EXPECT_EQ(Lines(run.log, "Commit transaction : DB2"), 1) << run.log;
  EXPECT_EQ(Ids(), std::vector<int64_t>{1});
}

// One of the two levels stays open when the script ends. That is no error, so the exit code is 0,
// yet the row is gone.
TEST_F(Transactions, AnInnerCommitCommitsNothing) {
  const RunResult run = Run(Connect2() +
                            "StartTransaction2;\nStartTransaction2;\n"
                            "Execute2 \"insert into T values (1, 'a')\";\n"
                            "Commit2;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Lines(run.log, "Commit transaction : DB2"), 0) << run.log;
  EXPECT_EQ(Ids(), std::vector<int64_t>{}) << "a transaction left open is not committed";
}

TEST_F(Transactions, ALoneSemicolonRollsBackAndWritesNothing) {
  // The rollback drops row 1 but Commit2 still logs its commit, so the semicolon does not close
  // the script's transaction. Row 2 is inserted after that commit and stays without another one.
  const RunResult run = RunFromConsole(Connect2() +
                                       "StartTransaction2;\n"
                                       "Execute2 \"insert into T values (1, 'rolled back')\";\n"
                                       ";\n"
                                       "Commit2;\n"
                                       "Execute2 \"insert into T values (2, 'kept')\";\n");
  EXPECT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_EQ(Ids(), std::vector<int64_t>{2});
  // Between the insert's report and the commit's line there is only the empty line that
  // follows every statement.
  EXPECT_TRUE(HasLines(LogLines(run.log), {"Rows Affected 1", "", "Commit transaction : DB2"}))
      << run.log;
}

TEST_F(Transactions, AMoveInsideAScriptTransactionWaitsForItsCommit) {
  {
    auto source = Open(Sqlite(), "s", true);
    source->Exec("create table S (ID integer, NAME varchar(20))");
    // 250 rows cross the commit interval at 100 and at 200, so a mover that committed by itself
    // would leave rows behind.
    for (int id = 1; id <= 250; ++id)
      source->Exec("insert into S values (?, ?)", {Int(id), Text("r" + std::to_string(id))});
  }
  const std::string move = "Connect1 \"" + Url(Sqlite(), "s") + "\";\n" + Connect2() +
                           "StartTransaction2;\nSelect1 \"select * from S\";\n"
                           "BatchMove1 T \"\" batAppend;\n";
  // Without the commit nothing stays, although the mover's commit interval (100) passed
  // twice: inside the script's transaction the mover leaves the commits to the script.
  RunResult run = Run(move);
  EXPECT_EQ(run.exitCode, 0) << run.log;
  // The count reports what the mover appended, not what was committed, so it is 250 even though
  // the table ends up empty.
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"250"});
  EXPECT_TRUE(Ids().empty());

  // Repeats the same IDs, which the primary key accepts only because the first run left nothing;
  // the final commit is the sole difference between the runs.
  run = Run(move + "Commit2;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Ids().size(), 250u);
}

TEST_F(Transactions, CommitCountReachesTheMover) {
  // A trigger records the transaction of every inserted row: with CommitCount 40, 100 rows
  // take three transactions.
  {
    // Opened without the create flag because SetUp has already made this database and T.
    auto db = Open(Firebird(), "t");
    db->Exec("create table TX (ID integer, TXN bigint)");
    // The trigger runs inside the transaction that inserts the row, so current_transaction is the
    // mover's own.
    db->Exec(
        "create trigger T_TX for T after insert as begin "
        "insert into TX values (new.ID, current_transaction); end");
    auto source = Open(Sqlite(), "s", true);
    source->Exec("create table S (ID integer, NAME varchar(20))");
    for (int id = 1; id <= 100; ++id) source->Exec("insert into S values (?, 'x')", {Int(id)});
  }
  const RunResult run = Run("Connect1 \"" + Url(Sqlite(), "s") + "\";\n" + Connect2() +
                            "CommitCount 40;\nSelect1 \"select * from S\";\n"
                            "BatchMove1 T \"\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  auto db = Open(Firebird(), "t");
  // Commits after rows 40 and 80 leave 20 rows for the last transaction: 40 + 40 + 20.
  EXPECT_EQ(db->Query("select count(distinct TXN) from TX").at(0).at(0).asInt(), 3);
  // The last, partly filled transaction must be committed too, or only 80 rows would remain.
  EXPECT_EQ(db->Count("T"), 100);
}

}  // namespace
}  // namespace tarlic::test
