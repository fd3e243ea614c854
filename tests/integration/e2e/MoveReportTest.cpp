// The move report, the warning count and the exit code: problem rows are warnings only
// while Result is on, an error outranks them, and the counts match what really landed.
#include <algorithm>
#include <regex>
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

const std::string kHyphens(40, '-');
const std::string kEquals(40, '=');

// Ten source rows; rows 3, 5 and 8 carry a negative quantity that the destination's CHECK
// constraint refuses.
class MoveReport : public E2ETest {
 protected:
  void SetUp() override {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(20), QTY integer)");
    for (int id = 1; id <= 10; ++id) {
      const bool bad = id == 3 || id == 5 || id == 8;
      source->Exec("insert into SRC values (?,?,?)",
                   {Int(id), Text("n" + std::to_string(id)), Int(bad ? -id : id * 10)});
    }
    auto dest = Open(Firebird(), "dst", true);
    dest->Exec(
        "create table DST (ID integer not null primary key, NAME varchar(20),"
        " QTY integer check (QTY >= 0))");
  }

  std::string Connects() const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Firebird(), "dst") +
           "\";\n";
  }
  static constexpr const char* kSelect = "Select1 \"select * from SRC order by ID\";\n";

  int64_t DestRows() { return Open(Firebird(), "dst")->Count("DST"); }
};

TEST_F(MoveReport, ProblemRowsAreListedAndEndTheRunWithWarnings) {
  const RunResult run =
      Run(Connects() + kSelect + "BatchMove1 DST \"\" batAppendUpdate off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.out.find("************** Work completed with Warnings (3) **************"),
            std::string::npos)
      << run.out;

  const std::vector<std::string> lines = LogLines(run.log);
  EXPECT_TRUE(HasLines(lines, {"AppendCount  : 7", "UpdateCount  : 0", "DeleteCount  : 0",
                               "ProblemCount : 3", "Used Index   : ID"}))
      << run.log;
  const std::vector<std::string> times = ReportValues(run.log, "Time         : ");
  ASSERT_EQ(times.size(), 1u);
  EXPECT_TRUE(std::regex_match(times[0], std::regex(R"(\d\d:\d\d:\d\d)"))) << times[0];

  // "Problems info:", then the problems in row order with 40 hyphens between them and 40
  // equals signs after the last; a server message may span several lines.
  auto info = std::find(lines.begin(), lines.end(), "Problems info:");
  ASSERT_NE(info, lines.end()) << run.log;
  std::vector<std::string> problemStarts;
  int hyphens = 0;
  auto line = info + 1;
  for (; line != lines.end() && *line != kEquals; ++line) {
    if (*line == kHyphens) {
      ++hyphens;
      EXPECT_TRUE((line + 1)->starts_with("ID=")) << "a problem follows each separator";
    } else if (line->starts_with("ID=")) {
      problemStarts.push_back(line->substr(0, line->find(';') + 1));
    }
  }
  ASSERT_NE(line, lines.end()) << "no closing line of equals signs";
  EXPECT_EQ(problemStarts, (std::vector<std::string>{"ID=3;", "ID=5;", "ID=8;"}));
  EXPECT_EQ(hyphens, 2);
  EXPECT_TRUE((info + 1)->starts_with("ID=3; ")) << *(info + 1);
  EXPECT_NE(run.log.find("CHECK"), std::string::npos) << "the server's reason is kept";

  EXPECT_EQ(DestRows(), 7);
}

TEST_F(MoveReport, WarningsAddUpOverMoves) {
  // The second move finds the seven rows in place and updates them; the same three rows
  // fail again.
  const RunResult run =
      Run(Connects() + kSelect + "BatchMove1 DST \"\" batAppendUpdate off off;\n" + kSelect +
          "BatchMove1 DST \"\" batAppendUpdate off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.out.find("Work completed with Warnings (6)"), std::string::npos) << run.out;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), (std::vector<std::string>{"7", "0"}));
  EXPECT_EQ(ReportValues(run.log, "UpdateCount  : "), (std::vector<std::string>{"0", "7"}));
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), (std::vector<std::string>{"3", "3"}));
}

TEST_F(MoveReport, WithResultOffProblemsAreNeitherReportedNorCounted) {
  const RunResult run =
      Run(Connects() + kSelect + "Result off;\nBatchMove1 DST \"\" batAppendUpdate off off;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_NE(run.out.find("Work completed successfully"), std::string::npos) << run.out;
  EXPECT_EQ(run.log.find("AppendCount"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Problems info:"), std::string::npos) << run.log;
  EXPECT_EQ(DestRows(), 7) << "the move itself is the same";
}

TEST_F(MoveReport, AnErrorOutranksWarnings) {
  const RunResult run = Run(Connects() + kSelect +
                            "BatchMove1 DST \"\" batAppendUpdate off off;\n"
                            "Execute2 \"update NO_SUCH_TABLE set X = 1\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.out.find("Work completed with ERROR"), std::string::npos) << run.out;
  EXPECT_NE(run.log.find("ProblemCount : 3"), std::string::npos) << run.log;
}

TEST_F(MoveReport, StopAtFirstProblemReportsAndKeepsTheRowsBeforeIt) {
  // No on/off word: the move stops at the first problem row. The rows before it were
  // committed by the mover and are reported; the failed row is the one problem.
  const RunResult run = Run(Connects() + kSelect + "BatchMove1 DST \"\" batAppendUpdate;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(LogLines(run.log), {"AppendCount  : 2", "UpdateCount  : 0",
                                           "DeleteCount  : 0", "ProblemCount : 1"}))
      << run.log;
  EXPECT_NE(run.log.find("Problems info:"), std::string::npos) << run.log;
  EXPECT_EQ(DestRows(), 2);
}

struct FlagCase {
  const char* words;
  bool stops;
};

class MoveFlags : public MoveReport, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(MoveFlags, OnlyTwoOffWordsLetTheMoveGoOn) {
  const FlagCase c = GetParam();
  const RunResult run =
      Run(Connects() + kSelect + "BatchMove1 DST \"\" batAppend " + c.words + ";\n");
  EXPECT_EQ(run.exitCode, c.stops ? 1 : 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "),
            std::vector<std::string>{c.stops ? "2" : "7"});
  EXPECT_EQ(DestRows(), c.stops ? 2 : 7);
}

INSTANTIATE_TEST_SUITE_P(Words, MoveFlags,
                         ::testing::Values(FlagCase{"", true}, FlagCase{"on", true},
                                           FlagCase{"off", false}, FlagCase{"off off", false},
                                           FlagCase{"OFF Off", false}, FlagCase{"off on", true},
                                           FlagCase{"on off", true}));

}  // namespace
}  // namespace tarlic::test
