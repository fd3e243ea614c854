// What a failure message carries to the log, to standard output and to --check: a huge bad
// token cut to its start and its length, never repeated whole; and a log that cannot be made
// by Out reported in the log the run was writing.
#include <gtest/gtest.h>

#include <string>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

ProcessResult Tarlic(const ScratchDir& dir, std::vector<std::string> args) {
  return RunTarlicIn(dir.path().string(), std::move(args));
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(LongToken, IsCutWithItsLengthInTheLogOnStandardOutputAndInTheCheck) {
  ScratchDir dir;
  const std::string token(1'000'000, 'x');
  const std::string shown = std::string(197, 'x') + "... (1000000 characters)";
  const std::string tooMuch(198, 'x');
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"option word", "Echo " + token + ";\n"},
      {"keyword", token + " 1;\n"},
      {"quoted token with blanks", "CommitCount \"" + token.substr(10) + " x y z\";\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.File("s.tls"), c.script);
    const ProcessResult run = Tarlic(dir, {"s.tls", "run.log"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string log = ReadFileBytes(dir.File("run.log"));
    const ProcessResult check = Tarlic(dir, {"--check", "s.tls"});
    EXPECT_EQ(check.exitCode, 1);
    for (const std::string* text : {&log, &run.out, &check.out}) {
      EXPECT_LT(text->size(), 2000u) << text->substr(0, 2000);
      EXPECT_EQ(text->find(tooMuch), std::string::npos);
      const std::string length = c.name[0] == 'q' ? "(999996 characters)" : "(1000000 characters)";
      EXPECT_EQ(Count(*text, length), 1u) << *text;
    }
    if (c.name[0] != 'q') {
      EXPECT_NE(log.find("\"" + shown + "\""), std::string::npos) << log;
    }
  }
}

TEST(OutToAMissingFolder, IsReportedInTheCurrentLogWhichGoesOn) {
  ScratchDir dir;
  WriteFileBytes(dir.File("s.tls"),
                 "BreakOnError off;\nOut no/such/folder/next.log;\nDefine X=1;\n");
  const ProcessResult run = Tarlic(dir, {"s.tls", "run.log"});
  EXPECT_EQ(run.exitCode, 1);
  const std::string message =
      "Cannot create file \"no/such/folder/next.log\". No such file or directory";
  const std::string log = ReadFileBytes(dir.File("run.log"));
  EXPECT_NE(log.find(message + "\r\n"), std::string::npos) << log;
  // The run goes on logging where it was, and that log gets its finish line.
  EXPECT_LT(log.find(message), log.find("FINISH TIME : ")) << log;
  EXPECT_EQ(Count(log, "Start write: "), 1u) << log;
  EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Work completed with ERROR"), std::string::npos) << run.out;
}

TEST(OutToTheCurrentLog, KeepsOnlyTheNewPart) {
  ScratchDir dir;
  WriteFileBytes(dir.File("s.tls"), "Echo on;\nDefine A=1;\nOut run.log;\nDefine B=2;\n");
  const ProcessResult run = Tarlic(dir, {"s.tls", "run.log"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::string log = ReadFileBytes(dir.File("run.log"));
  EXPECT_EQ(log.find("Define A=1"), std::string::npos) << log;
  EXPECT_EQ(log.rfind("Start write: ", 0), 0u) << log;
  EXPECT_NE(log.find("Define B=2"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "FINISH TIME : "), 1u) << log;
  EXPECT_EQ(log.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace tarlic::test
