// The log file: its start and finish lines, the WriteLog rule, CR LF line ends, flushing,
// and what happens when it cannot be written.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ScratchDir.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "interpreter/VersionInfo.h"

namespace tarlic::test {
namespace {

class LogTest : public ::testing::Test {
 protected:
  LogWriter& log() { return *scope_.session().Log; }
  TRunOptions& options() { return scope_.session().RunOptions; }
  ScratchDir dir_;

 private:
  SessionScope scope_;
};

const std::string kStart = R"(Start write: \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\r\n)";
const std::string kFinish =
    R"(\r\n\r\nFINISH TIME : \d{2}:\d{2}:\d{2}\. TOTAL TIME : 00:00:0\d\r\n)";

TEST_F(LogTest, FileGetsStartLinesTheWriteLogRuleAndTheFinishLine) {
  const std::string name = dir_.File("run.log");
  log().OpenLog(name);
  EXPECT_FALSE(options()[optLogIsConsole]);
  EXPECT_EQ(log().LogName(), name);
  log().WriteLog("one line");
  log().WriteLog("Echo on\r\nResult off\r\n");  // ends in a line feed: unchanged
  log().WriteLog("ends in CR\r");               // gets a line break
  log().WriteLog("");                           // an empty line
  log().WriteLog("bare\n");                     // its line feed gets its CR
  log().WriteLog("server line 1\nline 2");      // every inner line ends in CR LF too
  // Flushed at once: what was written is on disk before the log closes.
  const std::string before = ReadFileBytes(name);
  EXPECT_TRUE(before.ends_with("line 2\r\n")) << before;
  log().CloseLog();
  EXPECT_TRUE(options()[optLogIsConsole]);
  EXPECT_EQ(log().LogName(), "Con");

  const std::string version = BuiltVersion().Text();
  const std::regex whole(
      kStart + "Tarlic version " + std::regex_replace(version, std::regex(R"(\.)"), R"(\.)") +
      R"(\r\none line\r\nEcho on\r\nResult off\r\nends in CR\r\r\n\r\nbare\r\nserver line 1\r\nline 2\r\n)" +
      kFinish.substr(4));
  const std::string text = ReadFileBytes(name);
  EXPECT_TRUE(std::regex_match(text, whole)) << text;
}

TEST_F(LogTest, OpenLogFinishesTheCurrentFileAndReplacesAnExistingOne) {
  const std::string first = dir_.File("first.log");
  const std::string second = dir_.File("second.log");
  WriteFileBytes(second, "old content that must go\r\n");
  log().OpenLog(first);
  log().WriteLog("to first");
  log().OpenLog(second);
  log().WriteLog("to second");
  log().OpenLog(second);  // the same name again: only the new part remains
  log().WriteLog("again");
  log().CloseLog();
  EXPECT_TRUE(std::regex_search(ReadFileBytes(first), std::regex("to first" + kFinish + "$")));
  const std::string text = ReadFileBytes(second);
  EXPECT_EQ(text.find("old content"), std::string::npos);
  EXPECT_EQ(text.find("to second"), std::string::npos);
  EXPECT_TRUE(
      std::regex_match(text, std::regex(kStart + "Tarlic version [0-9.]+\r\nagain" + kFinish)))
      << text;
}

TEST_F(LogTest, UncreatableFileRaisesAndLeavesTheCurrentLog) {
  log().OpenLog(dir_.File("ok.log"));
  const std::string bad = dir_.File("no/such/folder/x.log");
  try {
    log().OpenLog(bad);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + bad + "\". No such file or directory");
  }
  // The new file was tried before the earlier one was finished: that one is still the log,
  // so that the failure can be written where the run was being logged.
  EXPECT_FALSE(options()[optLogIsConsole]);
  EXPECT_EQ(log().LogName(), dir_.File("ok.log"));
  log().WriteLog("after");
  log().CloseLog();
  EXPECT_TRUE(std::regex_search(ReadFileBytes(dir_.File("ok.log")),
                                std::regex("after\r\n" + kFinish.substr(4) + "$")));
}

TEST_F(LogTest, ConsoleLogHasNoStartOrFinishLine) {
  ::testing::internal::CaptureStdout();
  log().OpenLog("CON");
  log().WriteLog("line");
  log().WriteLog("echo\r\n  second line\r\n");
  log().WriteLog("a\r\nb\rc");  // every CR LF becomes LF; a lone CR stays
  log().CloseLog();
  ShowError("\nКириллица\r\nnext");  // UTF-8 text to a UTF-8 terminal, LF line ends
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Tarlic version " + BuiltVersion().Text() +
                     "\nline\necho\n  second line\na\nb\rc\n\nКириллица\nnext\n");
  EXPECT_TRUE(options()[optLogIsConsole]);
}

TEST_F(LogTest, WriteErrorIsRaisedAndTheLogFallsBackToTheConsole) {
  try {
    log().OpenLog("/dev/full");  // created, but its start line cannot be written
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write to log file \"/dev/full\": No space left on device");
  }
  EXPECT_TRUE(options()[optLogIsConsole]);
  EXPECT_EQ(log().LogName(), "Con");
}

TEST(LogSession, OpenLogFileIsFinishedWhenTheSessionEnds) {
  ScratchDir dir;
  {
    SessionScope scope;
    OpenLog(dir.File("left-open.log"));
    WriteLog("last words");
  }
  EXPECT_TRUE(std::regex_search(ReadFileBytes(dir.File("left-open.log")),
                                std::regex("last words" + kFinish + "$")));
}

TEST(LogTimes, ElapsedTimeWrapsAfterADay) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {61, "00:01:01"},
      {3600, "01:00:00"},
      {86399, "23:59:59"},
      {86400, "00:00:00"},
      {25 * 3600 + 62, "01:01:02"},
      {-5, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(c.seconds), c.text) << c.seconds;
  EXPECT_TRUE(
      std::regex_match(DateTimeText(0), std::regex(R"(19[67]\d-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

}  // namespace
}  // namespace tarlic::test
