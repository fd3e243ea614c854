// PacketBM with several workers, through the real tarlic executable into every backend: the
// packet lines in packet order and one report over all packets; a packet that fails stops
// the others, and with a checkpoint the destination then holds exactly the packets that the
// log names as moved, which a second run completes.
#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "E2EFixture.h"
#include "LogLines.h"
#include "Values.h"

namespace tarlic::test {
namespace {

class ParallelPackets : public BackendE2ETest {
 protected:
  void SetUp() override {
    BackendE2ETest::SetUp();
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(40))");
    source->Exec("begin");
    for (int id = 1; id <= kRows; ++id)
      source->Exec("insert into SRC values (?,?)", {Int(id), Text("row " + std::to_string(id))});
    source->Exec("commit");
    auto dest = Open(*GetParam(), "dst", true);
    dest->Exec("create table T (ID integer not null primary key, NAME varchar(40))");
  }
  std::string Script(const std::string& before, const char* flags) const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(*GetParam(), "dst") +
           "\";\nCommitCount 7;\nWorkers 3;\n" + before +
           "PrepareSelect1 Q \"select ID, NAME from SRC where ID > :Key1 and ID <= :Key2\";\n"
           "PacketBM1 Q SRC ID 100 T \"\" batAppend " +
           flags + ";\n";
  }
  std::set<int64_t> Ids() {
    std::set<int64_t> ids;
    for (const Row& row : Open(*GetParam(), "dst")->Query("select ID from T"))
      ids.insert(row.at(0).asInt());
    return ids;
  }
  // The packet numbers of the "BatchMove j (...)" lines, in log order.
  static std::vector<int> PacketLines(const RunResult& run) {
    std::vector<int> packets;
    for (const std::string& line : run.lines)
      if (line.rfind("BatchMove ", 0) == 0) packets.push_back(std::stoi(line.substr(10)));
    return packets;
  }

  static constexpr int kRows = 1000;  // ten packets
};

TEST_P(ParallelPackets, RefusedRowsOfSeveralPacketsAreOneReport) {
  for (int id : {150, 420, 999})
    Open(*GetParam(), "dst")->Exec("insert into T values (" + std::to_string(id) + ", 'taken')");
  const RunResult run = Run(Script("Rejects rejects.db;\n", "off off"));
  EXPECT_EQ(run.exitCode, 2) << run.log;
  // Each worker keeps its refused rows in the one reject file.
  {
    driver::ConnectParams params;
    params.protocol = "sqlite-3";
    params.database = Path("rejects.db");
    Db rejects(params);
    std::set<int64_t> kept;
    for (const Row& row : rejects.Query("select ID from T")) kept.insert(row.at(0).asInt());
    EXPECT_EQ(kept, (std::set<int64_t>{150, 420, 999}));
  }
  EXPECT_EQ(PacketLines(run), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << run.log;
  // SQLite takes one writer at a time: its packets go in turn, each with its report.
  const bool inTurn = run.log.find("one writer at a time") != std::string::npos;
  const auto sum = [&](const char* label) {
    const std::vector<std::string> values = ReportValues(run.log, label);
    EXPECT_EQ(values.size(), inTurn ? 10u : 1u) << label;
    int total = 0;
    for (const std::string& value : values) total += std::stoi(value);
    return total;
  };
  EXPECT_EQ(sum("AppendCount  : "), 997);
  EXPECT_EQ(sum("ProblemCount : "), 3);
  std::string lower = run.log;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* key : {"150", "420", "999"})
    EXPECT_NE(lower.find("id=" + std::string(key) + ";"), std::string::npos) << key << run.log;
  EXPECT_EQ(Ids().size(), size_t{kRows});
}

TEST_P(ParallelPackets, AFailedPacketStopsTheOthersAndTheCheckpointHoldsWhatTheLogNames) {
  Open(*GetParam(), "dst")->Exec("insert into T values (550, 'in the way')");
  const RunResult first = Run(Script("Checkpoint CP;\n", "on on"));
  ASSERT_EQ(first.exitCode, 1) << first.log;
  // "Packets moved: 1-4, 7": exactly their rows landed (and the row in the way).
  // SQLite's packets go in turn (one writer at a time): those before the one in the way.
  const bool inTurn = first.log.find("one writer at a time") != std::string::npos;
  const std::vector<std::string> lists = ValuesAfter(first.lines, "Packets moved: ");
  ASSERT_EQ(lists.size(), inTurn ? 0u : 1u) << first.log;
  const std::string listed = inTurn ? "1-5" : lists[0];
  std::set<int64_t> expected{550};
  for (size_t at = 0; at < listed.size();) {
    const size_t comma = std::min(listed.find(", ", at), listed.size());
    const std::string part = listed.substr(at, comma - at);
    at = comma + 2;
    if (part == "none") break;
    const auto dash = part.find('-');
    const int from = std::stoi(part.substr(0, dash));
    const int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
    for (int packet = from; packet <= to; ++packet)
      for (int id = (packet - 1) * 100 + 1; id <= packet * 100; ++id) expected.insert(id);
  }
  EXPECT_EQ(listed.find('6'), std::string::npos) << listed;  // the packet in the way
  EXPECT_EQ(Ids(), expected) << first.log;

  Open(*GetParam(), "dst")->Exec("delete from T where ID = 550");
  const RunResult second = Run(Script("Checkpoint CP;\n", "on on"));
  EXPECT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(Ids().size(), size_t{kRows});
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T"), kRows);
}

TEST_P(ParallelPackets, InsideTheScriptsTransactionTheyAreRefused) {
  const RunResult run = Run(Script("StartTransaction1;\n", "off off"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("inside the script's transaction"), std::string::npos) << run.log;
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ParallelPackets, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
