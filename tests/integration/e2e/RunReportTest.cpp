// tarlic --report run.json through the real executable: the document after a run that
// succeeds, one with refused rows (exit 2), one that fails (exit 1) and one ended by a stop
// signal, parsed and compared field by field; the file is replaced whole, and a report that
// cannot be written stops the run before it starts.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

using nlohmann::json;
using std::chrono::steady_clock;

// What one run leaves behind, held as values: a test can go on checking them after a later run in
// the same folder has overwritten the files.
struct ReportRun {
  ProcessResult process;
  std::string log;
  json report;
};

// RunWithReport produces the data, the static helpers check the parts that several tests share,
// and each test compares the rest itself.
class RunReportTest : public E2ETest {
 protected:
  // Runs the script with its report in a folder of its own, which must hold the report
  // alone afterwards: the temporary file it was written to is gone.
  ReportRun RunWithReport(const std::string& script, std::function<int()> signalWhen = {}) {
    // An existing folder is no error here, so a test may call this twice, as the last one does.
    std::filesystem::create_directories(dir_.File("reports"));
    WriteFileBytes(dir_.File("script.tls"), script);
    ProcessOptions options;
    options.workDir = dir_.path().string();
    // The paths are relative to workDir, and ExpectFrame relies on that: it expects the report to
    // repeat the script and log names as they were given here.
    options.args = {"--report", "reports/run.json", "script.tls", "out.log"};
    // Empty by default, for a run without a signal. A callback returns 0 while it is too early and
    // then the number of the signal to send.
    options.signalWhen = std::move(signalWhen);
    ReportRun run;
    run.process = RunProcess(TARLIC_BINARY, options);
    run.log = ReadFileBytes(dir_.File("out.log"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("reports")))
      files.push_back(entry.path().filename().string());
    // EXPECT rather than ASSERT, because the fatal macros only work in functions that return void.
    // With one expected name, the unspecified order of the directory iterator does not matter.
    EXPECT_EQ(files, std::vector<std::string>{"run.json"});
    // The parser throws on malformed or cut-off text, so a report that is not one whole JSON
    // document fails the test here.
    run.report = json::parse(ReadFileBytes(dir_.File("reports/run.json")));
    return run;
  }

  // Keeps the order of the report, so comparing the result checks both which statements were
  // listed and their sequence.
  static std::vector<std::string> Keywords(const json& report) {
    std::vector<std::string> words;
    for (const json& statement : report["statements"]) words.push_back(statement["keyword"]);
    return words;
  }

  // The fields every report has, whatever the run did.
  static void ExpectFrame(const json& report, int exitCode, const std::string& outcome) {
    EXPECT_EQ(report["format"], 1);
    // The version is asked of the executable itself, so a new version number needs no change here.
    const ProcessResult version = RunTarlicIn(".", {"--version"});
    EXPECT_EQ("Tarlic version " + report["version"].get<std::string>() + "\n", version.out);
    EXPECT_EQ(report["script"], "script.tls");
    EXPECT_EQ(report["log"], "out.log");
    // Milliseconds and a numeric offset are both required: 09:30:00.125+02:00 fits as the time
    // part, while the same time ending in Z does not.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    const std::string start = report["start"], end = report["end"];
    EXPECT_TRUE(std::regex_match(start, iso)) << start;
    EXPECT_TRUE(std::regex_match(end, iso)) << end;
    // Comparing the texts compares the times, because every field has a fixed width and runs from
    // year down to millisecond. This holds while both carry the same offset.
    EXPECT_LE(start, end);
    EXPECT_GE(report["seconds"].get<double>(), 0.0);
    EXPECT_EQ(report["exitCode"], exitCode);
    EXPECT_EQ(report["outcome"], outcome);
  }

  // The start of a script that switches off the trigger and the key of
  // MakeFirebirdDestinationWithTriggerAndKey, for the end-of-run restore to switch on again.
  std::string SwitchedOffStart() const {
    return "Echo on;\nConnect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
           Url(Firebird(), "dst") + "\";\nUnactivate2 T;\nConstraint2 FK_T_P off;\n";
  }
  static void ExpectRestored(const json& report) {
    // The whole array is compared, so a second entry or an extra field fails too. The order of
    // fields within an object does not matter.
    EXPECT_EQ(report["restore"]["triggers"],
              json::parse(R"([{"connection": 2, "name": "T_BI", "table": "T",
                               "switchedOn": true, "message": ""}])"));
    EXPECT_EQ(report["restore"]["constraints"],
              json::parse(R"([{"connection": 2, "name": "FK_T_P", "switchedOn": true,
                               "message": ""}])"));
  }
};

TEST_F(RunReportTest, ASuccessfulRunListsEveryStatementAndEachMoveAndPacket) {
  {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(20))");
    source->Exec("insert into SRC values (1, 'a'), (2, 'b'), (3, 'c')");
    auto dest = Open(Sqlite(), "dst", true);
    dest->Exec("create table DST (ID integer primary key, NAME varchar(20))");
    dest->Exec("create table DST2 (ID integer primary key, NAME varchar(20))");
  }
  WriteFileBytes(dir_.File("more.tls"), "\n// the mode\nDefine MODE=batAppend;\n");
  // The lower bound is exclusive and the upper one inclusive, so neighbouring packets share no
  // row. The report is later expected to give this text with the parameter names still in it.
  const std::string packetSql =
      "select ID, NAME from SRC where ID > :Key1 and ID <= :Key2 order by ID";
  const ReportRun run = RunWithReport("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                                      Url(Sqlite(), "dst") +
                                      "\";\nIn more.tls;\n"
                                      "Select1 \"select ID, NAME from SRC order by ID\";\n"
                                      "BatchMove1 DST \"\" %MODE%;\n"
                                      "PrepareSelect1 P \"" +
                                      packetSql +
                                      "\";\n"
                                      "\n"
                                      "PacketBM1 P SRC ID 2 DST2 \"\" batAppend off off;\n");
  ASSERT_EQ(run.process.exitCode, 0) << run.log;
  const json& report = run.report;
  ExpectFrame(report, 0, "success");
  EXPECT_EQ(report["warnings"], 0);
  EXPECT_TRUE(report["signal"].is_null());

  // Define comes from more.tls and stands right after In, before the rest of the outer script:
  // statements are listed in the order they ran.
  EXPECT_EQ(Keywords(report),
            (std::vector<std::string>{"Connect1", "Connect2", "In", "Define", "Select1",
                                      "BatchMove1", "PrepareSelect1", "PacketBM1"}));
  const json& statements = report["statements"];
  const std::vector<std::pair<std::string, int>> places = {
      {"script.tls", 1}, {"script.tls", 2}, {"script.tls", 3}, {"more.tls", 3},
      {"script.tls", 4}, {"script.tls", 5}, {"script.tls", 6}, {"script.tls", 8}};
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(statements[i]["keyword"].get<std::string>());
    EXPECT_EQ(statements[i]["file"], places[i].first);
    EXPECT_EQ(statements[i]["line"], places[i].second);
    EXPECT_EQ(statements[i]["outcome"], "ok");
    EXPECT_EQ(statements[i]["message"], "");
    // Index 5 is BatchMove1 with its single move. Index 7 is PacketBM1, where three rows in
    // packets of two make two moves; other statements have an empty list.
    EXPECT_EQ(statements[i]["moves"].size(), i == 5 ? 1u : i == 7 ? 2u : 0u);
  }

  // A copy, since the two timing fields differ from run to run and are erased before the rest is
  // compared as a whole.
  json move = statements[5]["moves"][0];
  EXPECT_GT(move["rowsPerSecond"].get<double>(), 0.0);
  EXPECT_GE(move["seconds"].get<double>(), 0.0);
  move.erase("rowsPerSecond");
  move.erase("seconds");
  // Packet 0 marks a move outside any packet, and the mode is the value that %MODE% was replaced
  // with.
  EXPECT_EQ(move, json({{"source", "select ID, NAME from SRC order by ID"},
                        {"table", "DST"},
                        {"packet", 0},
                        {"mode", "batAppend"},
                        {"key", {"ID"}},
                        {"appended", 3},
                        {"updated", 0},
                        {"deleted", 0},
                        {"problemCount", 0},
                        {"problems", json::array()},
                        {"rejectFile", nullptr},
                        {"completed", true}}));

  const json& packets = statements[7]["moves"];
  // Packets are numbered from 1. IDs 1 and 2 go into the first and ID 3 into the second, hence 2
  // rows and then 1.
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(packets[p]["source"], packetSql);
    EXPECT_EQ(packets[p]["table"], "DST2");
    EXPECT_EQ(packets[p]["packet"], p + 1);
    EXPECT_EQ(packets[p]["appended"], p == 0 ? 2 : 1);
    EXPECT_EQ(packets[p]["problemCount"], 0);
    EXPECT_EQ(packets[p]["completed"], true);
  }
  // With nothing switched off, the restore section is still there, with two empty lists.
  EXPECT_EQ(report["restore"], json::parse(R"({"triggers": [], "constraints": []})"));
}

// 105 refused rows: all counted, the first 100 listed with their key, all in the reject file.
TEST_F(RunReportTest, RefusedRowsMakeAWarningsReportThatListsTheFirstHundred) {
  {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(20))");
    // "too long" has 8 characters and breaks the limit of 5, "ok" does not: IDs 1 to 105 are
    // refused and 106 to 130 land, which gives the 25 appended rows below.
    for (int id = 1; id <= 130; ++id)
      source->Exec("insert into SRC values (?, ?)", {Int(id), Text(id <= 105 ? "too long" : "ok")});
    // SQLite does not enforce the length in varchar(20), so the CHECK does the refusing.
    Open(Sqlite(), "dst", true)
        ->Exec(
            "create table DST (ID integer primary key, NAME varchar(20) "
            "check (length(NAME) <= 5))");
  }
  const ReportRun run = RunWithReport("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                                      Url(Sqlite(), "dst") +
                                      "\";\nRejects rejects.db;\n"
                                      "Select1 \"select ID, NAME from SRC order by ID\";\n"
                                      "BatchMove1 DST \"\" batAppend off off;\n");
  ASSERT_EQ(run.process.exitCode, 2) << run.log;
  const json& report = run.report;
  ExpectFrame(report, 2, "warnings");
  // The total counts all refused rows and is not capped like the list of problems.
  EXPECT_EQ(report["warnings"], 105);
  ASSERT_EQ(Keywords(report),
            (std::vector<std::string>{"Connect1", "Connect2", "Rejects", "Select1", "BatchMove1"}));
  const json& statement = report["statements"][4];
  EXPECT_EQ(statement["outcome"], "warnings");
  ASSERT_EQ(statement["moves"].size(), 1u);
  const json& move = statement["moves"][0];
  EXPECT_EQ(move["appended"], 25);
  EXPECT_EQ(move["problemCount"], 105);
  EXPECT_EQ(move["rejectFile"], "rejects.db");
  // Refused rows do not make a move incomplete: with "off off" it went on to the last source row.
  EXPECT_EQ(move["completed"], true);
  // Fatal, because the loop below indexes 100 entries.
  ASSERT_EQ(move["problems"].size(), 100u);
  for (int i = 0; i < 100; ++i) {
    // The source is ordered by ID and the first 105 rows fail, so entry 0 is ID=1 and entry 99 is
    // ID=100.
    EXPECT_EQ(move["problems"][i]["key"], "ID=" + std::to_string(i + 1));
    EXPECT_EQ(move["problems"][i]["message"], "CHECK constraint failed: length(NAME) <= 5");
  }
}

TEST_F(RunReportTest, AFailedStatementEndsTheReportWithItsMessageAndTheRestore) {
  MakeFirebirdDestinationWithTriggerAndKey();
  const ReportRun run = RunWithReport(SwitchedOffStart() +
                                      "Execute2 \"insert into NOSUCH values (1)\";\n"
                                      "Execute2 \"delete from T\";\n");
  ASSERT_EQ(run.process.exitCode, 1) << run.log;
  const json& report = run.report;
  ExpectFrame(report, 1, "error");
  EXPECT_EQ(report["warnings"], 0);
  // Exit code 1 also ends an interrupted run; the null signal and the outcome tell the two apart.
  EXPECT_TRUE(report["signal"].is_null());
  // The list ends at the failing Execute2. The delete after it would appear as a second Execute2
  // had it run.
  ASSERT_EQ(Keywords(report), (std::vector<std::string>{"Echo", "Connect1", "Connect2",
                                                        "Unactivate2", "Constraint2", "Execute2"}));
  const json& failed = report["statements"][5];
  EXPECT_EQ(failed["line"], 6);
  EXPECT_EQ(failed["outcome"], "error");
  const std::string message = failed["message"];
  EXPECT_NE(message.find("NOSUCH"), std::string::npos) << message;
  // The message is the one the log shows.
  EXPECT_EQ(message.rfind("Dynamic SQL Error\nSQL error code = -204\n", 0), 0u) << message;
  EXPECT_TRUE(HasLines(LogLines(run.log), {"Dynamic SQL Error", "SQL error code = -204"}));
  ExpectRestored(report);
}

TEST_F(RunReportTest, AStopSignalEndsTheReportWithTheInterruptedMoveAndTheRestore) {
  MakeFirebirdDestinationWithTriggerAndKey();
  const std::string log = dir_.File("out.log");
  // Empty until the log first shows the move, then the moment that was noticed.
  std::optional<steady_clock::time_point> moving;
  // Sent once the move has run a while, so that it has committed rows.
  const auto signalWhen = [&]() -> int {
    // First phase: each call rereads the log and returns 0, up to and including the call that
    // finds the move.
    if (!moving) {
      std::string text;
      // The log may not exist yet on the first calls. A failed read leaves the text empty, and the
      // next call tries again.
      try {
        text = ReadFileBytes(log);
      } catch (...) {
      }
      if (text.find("BatchMove1 T") != std::string::npos) moving = steady_clock::now();
      return 0;
    }
    // Second phase: the log is no longer read, only the time since the move was noticed counts.
    return steady_clock::now() - *moving > std::chrono::milliseconds(1000) ? SIGTERM : 0;
  };
  // The recursive select has no last row, so the move cannot finish before the signal arrives.
  const ReportRun run =
      RunWithReport(SwitchedOffStart() +
                        "CommitCount 500;\n"
                        "Select1 \"with recursive c(x) as (select 1 union all select x + 1 from c) "
                        "select x as ID, 1 as P_ID, 'moved' as NAME from c\";\n"
                        "BatchMove1 T \"\" batAppend;\nExecute2 \"delete from T\";\n",
                    signalWhen);
  ASSERT_EQ(run.process.exitCode, 1) << run.log;
  const json& report = run.report;
  ExpectFrame(report, 1, "interrupted");
  EXPECT_EQ(report["signal"], "SIGTERM");
  // The delete after the move must not have run; it would also have emptied the table that is
  // counted below.
  ASSERT_EQ(Keywords(report).back(), "BatchMove1") << report.dump(2);
  const json& statement = report["statements"].back();
  EXPECT_EQ(statement["outcome"], "interrupted");
  EXPECT_EQ(statement["message"], "Interrupted by signal SIGTERM");
  ASSERT_EQ(statement["moves"].size(), 1u);
  const json& move = statement["moves"][0];
  EXPECT_EQ(move["completed"], false);
  EXPECT_EQ(move["table"], "T");
  // What the report says was moved is what the destination kept.
  const int64_t kept = Open(Firebird(), "dst")->Count("T");
  // Without this, a move that committed nothing would pass the next check as 0 equal to 0.
  EXPECT_GT(kept, 0);
  EXPECT_EQ(move["appended"], kept);
  ExpectRestored(report);
}

TEST_F(RunReportTest, AnUnwritableReportStopsTheRunBeforeItStarts) {
  WriteFileBytes(dir_.File("script.tls"), "Define X=1;\n");
  // Started directly, because RunWithReport would create a report folder and then read a log and a
  // report, neither of which this run should leave.
  const ProcessResult run =
      RunTarlicIn(dir_.path().string(), {"--report", "missing/run.json", "script.tls", "out.log"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "Report file \"missing/run.json\": cannot create a file in its folder: No such file or "
            "directory\n");
  // The log is missing although the script is valid, which shows that the report's target is
  // checked before the log is opened.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.log")));
}

// A second run replaces the first one's report as a whole.
TEST_F(RunReportTest, ALaterRunReplacesTheReport) {
  // Only the file it leaves matters, so its result is not checked. Its script has one statement
  // more than the next, so leftovers of its report would show up as a parse error or an extra
  // keyword.
  RunWithReport("Define X=1;\nExecute1 \"select 1\";\n");
  const ReportRun second = RunWithReport("Define X=1;\n");
  EXPECT_EQ(second.process.exitCode, 0);
  EXPECT_EQ(second.report["exitCode"], 0);
  EXPECT_EQ(Keywords(second.report), std::vector<std::string>{"Define"});
}

}  // namespace
}  // namespace tarlic::test
