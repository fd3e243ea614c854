// PrepareSelect / PacketBM / UnprepareSelect between two real Firebird databases: packet
// boundaries, the per-packet lines and reports, and the mover's own source afterwards.
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"

namespace tarlic::test {
namespace {

class PacketOperators : public FbOperatorsTest {
 protected:
  void SetUp() override {
    Create("src.fdb")->Exec("create table SRC (ID integer not null primary key, NAME varchar(20))");
    auto dst = Create("dst.fdb");
    dst->Exec("create table DST (ID integer not null primary key, NAME varchar(20))");
    dst->Exec("create table DST2 (ID integer not null primary key, NAME varchar(20))");
  }

  // SRC holds the keys 10, 20, ... 10 * rows; DST (and DST2) are emptied, then DST gets
  // `taken` as rows of its own.
  void Fill(int rows, const std::vector<int>& taken = {}) {
    {
      auto src = Open("src.fdb");
      src->Exec("delete from SRC");
      for (int i = 1; i <= rows; ++i)
        src->Exec("insert into SRC values (?, ?)", {Int(10 * i), Text("row " + std::to_string(i))});
    }
    auto dst = Open("dst.fdb");
    dst->Exec("delete from DST");
    dst->Exec("delete from DST2");
    for (int key : taken) dst->Exec("insert into DST values (?, 'taken')", {Int(key)});
  }

  std::string Script(const std::string& body) const {
    return ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb") +
           "PrepareSelect1 Q \"select * from SRC where ID > :Key1 and ID <= :Key2\";\n" + body;
  }
};

struct PacketCase {
  int rows;
  int size;
  std::vector<std::string> packets;   // the "BatchMove" lines
  std::vector<std::string> appended;  // AppendCount of each packet
};

TEST_F(PacketOperators, PacketBoundariesFollowTheKeysInKeyOrder) {
  const std::vector<PacketCase> cases = {
      {10, 5, {"BatchMove 1 (-2147483648, 50)", "BatchMove 2 (50, 2147483647)"}, {"5", "5"}},
      {11,
       5,
       {"BatchMove 1 (-2147483648, 50)", "BatchMove 2 (50, 100)", "BatchMove 3 (100, 2147483647)"},
       {"5", "5", "1"}},
      {5, 5, {"BatchMove 1 (-2147483648, 2147483647)"}, {"5"}},
      {3, 5, {"BatchMove 1 (-2147483648, 2147483647)"}, {"3"}},
      {0, 5, {"BatchMove 1 (-2147483648, 2147483647)"}, {"0"}},
      {4,
       1,
       {"BatchMove 1 (-2147483648, 10)", "BatchMove 2 (10, 20)", "BatchMove 3 (20, 30)",
        "BatchMove 4 (30, 2147483647)"},
       {"1", "1", "1", "1"}},
  };
  for (const PacketCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows in packets of " + std::to_string(c.size));
    Fill(c.rows);
    const RunResult run = Run(
        Script("PacketBM1 Q SRC ID " + std::to_string(c.size) + " DST \"\" batAppend on off;\n"));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(LinesStartingWith(run.lines, "Query size (approximatly): "),
              std::vector<std::string>{"Query size (approximatly): " + std::to_string(c.rows)});
    EXPECT_EQ(LinesStartingWith(run.lines, "BatchMove "), c.packets) << run.log;
    EXPECT_EQ(ValuesAfter(run.lines, "AppendCount  : "), c.appended) << run.log;
    // Each packet's report follows its own line.
    for (size_t j = 0; j < c.packets.size(); ++j)
      EXPECT_TRUE(HasLines(run.lines, {c.packets[j], "AppendCount  : " + c.appended[j]}));
    EXPECT_EQ(Open("dst.fdb")->Rows("DST"), Open("src.fdb")->Rows("SRC"));
  }
}

TEST_F(PacketOperators, ProgressLinesAreWrittenWithResultOffReportsAreNot) {
  Fill(6);
  const RunResult run =
      Run(Script("Result off;\nPacketBM1 Q SRC ID 3 DST \"\" batAppend on on;\n"
                 "PacketBM1 NOPE SRC ID 3 DST \"\" batAppend on on;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Query size (approximatly): 6", "BatchMove 1 (-2147483648, 30)",
                                   "BatchMove 2 (30, 2147483647)", ""}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Not found query by name \"NOPE\""})) << run.log;
  EXPECT_TRUE(ValuesAfter(run.lines, "AppendCount").empty()) << run.log;
  EXPECT_EQ(Open("dst.fdb")->Rows("DST"), Open("src.fdb")->Rows("SRC"));
}

// Each packet reports its own problem rows, and the run counts each problem once.
TEST_F(PacketOperators, EachPacketReportsAndCountsOnlyItsOwnProblems) {
  Fill(10, {20, 30});
  const RunResult run = Run(Script("PacketBM1 Q SRC ID 5 DST \"\" batAppend off off;\n"));
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ValuesAfter(run.lines, "ProblemCount : "), (std::vector<std::string>{"2", "0"}));
  EXPECT_EQ(ValuesAfter(run.lines, "AppendCount  : "), (std::vector<std::string>{"3", "5"}));
  EXPECT_EQ(LinesStartingWith(run.lines, "Problems info:").size(), 1u) << run.log;
  EXPECT_NE(run.out.find("Warnings (2)"), std::string::npos) << run.out;
}

TEST_F(PacketOperators, PreparedQueriesAreRegisteredOnceAndReleasedByName) {
  Fill(3);
  const RunResult run =
      Run(Script("BreakOnError off;\n"
                 "PrepareSelect1 q \"select * from SRC\";\n"
                 "UnprepareSelect \"Q,R\";\n"
                 "PacketBM1 Q SRC ID 5 DST \"\" batAppend on on;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"String list does not allow duplicates"})) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Not found query by name \"Q\"", ""})) << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Query size").empty()) << run.log;
  EXPECT_TRUE(Open("dst.fdb")->Rows("DST").empty());
}

// However PacketBM ends, the slot's mover reads its own source again afterwards, and the
// registered query runs afresh the next time.
TEST_F(PacketOperators, TheMoverGetsItsSourceBackAfterAFailure) {
  Fill(11, {60});
  const RunResult run =
      Run(Script("BreakOnError off;\n"
                 "Select1 \"select * from SRC where ID <= 20\";\n"
                 // No Key2: fails at the first packet, before any row moves.
                 "PrepareSelect1 NOKEY2 \"select * from SRC where ID > :Key1\";\n"
                 "PacketBM1 NOKEY2 SRC ID 5 DST \"\" batAppend on on;\n"
                 // Stops in the second packet at the taken key 60; the third packet never runs.
                 "PacketBM1 Q SRC ID 5 DST \"\" batAppend on on;\n"
                 "BatchMove1 DST2 \"\" batAppend;\n"
                 // The registered query is run again from its start, with new keys.
                 "PacketBM1 Q SRC ID 5 DST \"\" batAppendUpdate off off;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(LinesStartingWith(run.lines, "BatchMove "),
            (std::vector<std::string>{"BatchMove 1 (-2147483648, 50)", "BatchMove 2 (50, 100)",
                                      "BatchMove 1 (-2147483648, 50)", "BatchMove 2 (50, 100)",
                                      "BatchMove 3 (100, 2147483647)"}))
      << run.log;

  auto dst = Open("dst.fdb");
  // BatchMove1 moved what Select1 had selected.
  EXPECT_EQ(dst->Rows("DST2"), (std::vector<std::string>{"10|row 1|", "20|row 2|"}));
  EXPECT_EQ(dst->Rows("DST"), Open("src.fdb")->Rows("SRC"));
}

// BIGINT keys of any value: the first and the last packet reach the ends of the 64-bit
// range (the first from one above its smallest value), and every row arrives once whatever
// the packet size.
TEST_F(PacketOperators, BigintKeysOfAnyValueMoveEachRowOnce) {
  const std::vector<std::string> keys = {"-9223372036854775806",
                                         "-9223372036854775805",
                                         "-4294967297",
                                         "-4294967296",
                                         "-2147483649",
                                         "-2147483648",
                                         "-2147483647",
                                         "-1",
                                         "0",
                                         "2147483647",
                                         "2147483648",
                                         "4294967295",
                                         "4294967296",
                                         "9223372036854775806",
                                         "9223372036854775807"};
  {
    auto src = Open("src.fdb");
    src->Exec("create table BIG (ID bigint not null primary key, NAME varchar(20))");
    for (const std::string& key : keys) src->Exec("insert into BIG values (" + key + ", 'k')");
    Open("dst.fdb")->Exec("create table BIGDST (ID bigint not null primary key, NAME varchar(20))");
  }
  const std::vector<std::string> expected = Open("src.fdb")->Rows("BIG");
  ASSERT_EQ(expected.size(), keys.size());
  struct {
    int size;
    std::vector<std::string> packets;
  } cases[] = {
      {100, {"BatchMove 1 (-9223372036854775807, 9223372036854775807)"}},
      {6,
       {"BatchMove 1 (-9223372036854775807, -2147483648)", "BatchMove 2 (-2147483648, 4294967295)",
        "BatchMove 3 (4294967295, 9223372036854775807)"}},
      {14,
       {"BatchMove 1 (-9223372036854775807, 9223372036854775806)",
        "BatchMove 2 (9223372036854775806, 9223372036854775807)"}},
      {1, {}},
      {4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("packets of " + std::to_string(c.size));
    Open("dst.fdb")->Exec("delete from BIGDST");
    const RunResult run =
        Run(Script("PrepareSelect1 QB \"select * from BIG where ID > :Key1 and ID <= :Key2\";\n"
                   "PacketBM1 QB BIG ID " +
                   std::to_string(c.size) + " BIGDST \"\" batAppend on on;\n"));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::vector<std::string> lines = LinesStartingWith(run.lines, "BatchMove ");
    EXPECT_EQ(lines.size(), (keys.size() + c.size - 1) / c.size) << run.log;
    if (!c.packets.empty()) {
      EXPECT_EQ(lines, c.packets) << run.log;
    }
    EXPECT_EQ(Open("dst.fdb")->Rows("BIGDST"), expected) << run.log;
  }
}

// A packet takes the keys above its Key1, so a key at the first packet's Key1 or below could
// never be moved: the statement refuses before anything moves.
TEST_F(PacketOperators, AKeyAtTheSmallestValueOfItsTypeIsRefused) {
  {
    auto src = Open("src.fdb");
    src->Exec("create table BIG (ID bigint not null primary key, NAME varchar(20))");
    src->Exec("insert into BIG values (-9223372036854775807, 'min')");
    src->Exec("insert into BIG values (1, 'one')");
  }
  const RunResult run =
      Run(Script("PrepareSelect1 QB \"select * from BIG where ID > :Key1 and ID <= :Key2\";\n"
                 "PacketBM1 QB BIG ID 5 DST \"\" batAppend on on;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("Key value -9223372036854775807 of field ID is not above "
                         "-9223372036854775807, where the first packet starts"),
            std::string::npos)
      << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "BatchMove ").empty()) << run.log;
  EXPECT_TRUE(Open("dst.fdb")->Rows("DST").empty());
}

// A slot whose reconnect failed is not connected: nothing is prepared on it or moved into
// it, and each statement says why.
TEST_F(PacketOperators, NotConnectedSlotsAreReportedNotUsed) {
  Fill(3);
  const RunResult run =
      Run(Script("BreakOnError off;\n"
                 "Connect2 \"zdbc:firebird-3.0:///" +
                 Path("missing/none.fdb") +
                 "\";\n"
                 "PrepareSelect2 Q2 \"select * from DST where ID > :Key1 and ID <= :Key2\";\n"
                 "PacketBM1 Q SRC ID 5 DST \"\" batAppend on on;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Connection 2 is not connected: cannot prepare \"Q2\""}))
      << run.log;
  EXPECT_TRUE(
      HasLines(run.lines, {"Connection 2 is not connected: cannot move into table \"DST\""}))
      << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Query size").empty()) << run.log;
}

}  // namespace
}  // namespace tarlic::test
