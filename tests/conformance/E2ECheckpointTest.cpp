// PacketBM with a checkpoint table, through the real tarlic executable into every backend: a
// packet commits together with its record or not at all, so a run that failed or was killed
// halfway is run again and ends with every source row moved exactly once.
#include <string>

#include "E2EFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

bool Holds(const std::string& log, const std::string& line) {
  return log.find(line) != std::string::npos;
}

class CheckpointIntoBackend : public BackendE2ETest {
 protected:
  void MakeSource(int rows) {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(40))");
    source->Exec("begin");
    for (int id = 1; id <= rows; ++id)
      source->Exec("insert into SRC values (?,?)", {Int(id), Text("row " + std::to_string(id))});
    source->Exec("commit");
  }
  std::string Script(int packetSize, const char* flags) const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(*GetParam(), "dst") +
           "\";\nCommitCount 3;\n"
           "PrepareSelect1 Q \"select ID, NAME from SRC where ID > :Key1 and ID <= :Key2\";\n"
           "Checkpoint CP;\n"
           "PacketBM1 Q SRC ID " +
           std::to_string(packetSize) + " T \"\" batAppend " + flags + ";\n";
  }
  // How many rows T holds, and how many different IDs.
  std::pair<int64_t, int64_t> RowsAndIds() {
    const std::vector<Row> rows =
        Open(*GetParam(), "dst")->Query("select count(*), count(distinct ID) from T");
    return {rows.at(0).at(0).asInt(), rows.at(0).at(1).asInt()};
  }
};

TEST_P(CheckpointIntoBackend, AFailedPacketIsUndoneWithItsRecordAndTheNextRunFinishesTheRest) {
  MakeSource(50);
  {
    auto dest = Open(*GetParam(), "dst", true);
    dest->Exec("create table T (ID integer not null primary key, NAME varchar(40))");
    dest->Exec("insert into T values (27, 'in the way')");
  }
  // The third packet meets the row in the way and stops the move: its rows go with it, the
  // commit count notwithstanding, and it is not recorded.
  const RunResult first = Run(Script(10, "on on"));
  EXPECT_EQ(first.exitCode, 1) << first.log;
  EXPECT_EQ(RowsAndIds(), std::make_pair(int64_t{21}, int64_t{21}));
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T where ID > 20 and ID <> 27"), 0);

  Open(*GetParam(), "dst")->Exec("delete from T where ID = 27");
  const RunResult second = Run(Script(10, "on on"));
  EXPECT_EQ(second.exitCode, 0) << second.log;
  EXPECT_TRUE(Holds(second.log, "Checkpoint CP: 2 of 5 packets done before, skipped"))
      << second.log;
  EXPECT_EQ(ReportValues(second.log, "AppendCount  : "),
            (std::vector<std::string>{"10", "10", "10"}));
  EXPECT_EQ(RowsAndIds(), std::make_pair(int64_t{50}, int64_t{50}));

  // Every packet done: a third run moves nothing.
  const RunResult third = Run(Script(10, "on on"));
  EXPECT_EQ(third.exitCode, 0) << third.log;
  EXPECT_TRUE(Holds(third.log, "Checkpoint CP: 5 of 5 packets done before, skipped")) << third.log;
  EXPECT_EQ(RowsAndIds(), std::make_pair(int64_t{50}, int64_t{50}));
}

// Into a table without a key nothing would stop a second copy of a row: only the record
// tells which packets landed.
TEST_P(CheckpointIntoBackend, ARunKilledHalfwayIsResumedWithEveryRowOnce) {
  MakeSource(6000);
  Open(*GetParam(), "dst", true)->Exec("create table T (ID integer, NAME varchar(40))");
  const ProcessResult killed =
      RunScriptKilledAt(TARLIC_BINARY, dir_, Script(500, "off off"), "BatchMove 5 (");
  EXPECT_EQ(killed.signal, 9);
  const auto [landed, ids] = RowsAndIds();
  EXPECT_EQ(landed, ids);
  EXPECT_EQ(landed % 500, 0) << landed;

  const RunResult resumed = Run(Script(500, "off off"));
  EXPECT_EQ(resumed.exitCode, 0) << resumed.log;
  EXPECT_EQ(RowsAndIds(), std::make_pair(int64_t{6000}, int64_t{6000}));
}

// A packet cannot be a transaction of its own inside the script's.
TEST_P(CheckpointIntoBackend, InsideTheScriptsTransactionItIsRefused) {
  MakeSource(5);
  Open(*GetParam(), "dst", true)->Exec("create table T (ID integer, NAME varchar(40))");
  std::string script = Script(2, "off off");
  script.insert(script.find("PacketBM1"), "StartTransaction2;\n");
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(Holds(run.log, "is inside the script's transaction")) << run.log;
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckpointIntoBackend, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
