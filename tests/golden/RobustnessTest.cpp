// Whole-program behaviour that golden files cannot hold: binary garbage as a script, a
// ten-megabyte statement, and no waiting for Enter when nobody is at a terminal.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

ProcessOptions InFolder(const ScratchDir& work, std::vector<std::string> args) {
  ProcessOptions options;
  options.workDir = work.path().string();
  options.args = std::move(args);
  return options;
}

constexpr std::string_view kErrorSummary =
    "\n************** Work completed with ERROR **************\n";
constexpr std::string_view kSuccessSummary =
    "\n************** Work completed successfully **************\n";

TEST(Robustness, BinaryGarbageFailsCleanly) {
  ScratchDir work;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    std::string garbage(4096 + seed * 997, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    garbage[0] = 'Q';  // never a keyword, never a Ctrl+Z that would end the file at once
    WriteFileBytes(work.File("garbage.bin"), garbage);
    ProcessOptions options = InFolder(work, {"garbage.bin", "out.log"});
    const ProcessResult result = RunProcess(TARLIC_BINARY, options);
    ASSERT_FALSE(result.timedOut) << seed;
    EXPECT_EQ(result.signal, 0) << seed;
    EXPECT_EQ(result.exitCode, 1) << seed;
    EXPECT_EQ(result.err, "") << seed;
    EXPECT_TRUE(result.out.ends_with(kErrorSummary)) << seed;
    const std::string log = ReadFileBytes(work.File("out.log"));
    EXPECT_NE(log.find("FINISH TIME : "), std::string::npos) << seed;
  }
}

TEST(Robustness, TenMegabyteStatementRuns) {
  ScratchDir work;
  const std::string value(10 << 20, 'v');
  WriteFileBytes(work.File("script.txt"),
                 "Define \"BIG=" + value + "\";\r\nDefine \"B2=%BIG%\";\r\nResult on;\r\n");
  ProcessOptions options = InFolder(work, {"script.txt", "out.log"});
  const ProcessResult result = RunProcess(TARLIC_BINARY, options);
  EXPECT_EQ(result.exitCode, 0) << result.out.substr(0, 2000);
  EXPECT_TRUE(result.out.ends_with(kSuccessSummary));
  EXPECT_EQ(result.err, "");
}

TEST(Robustness, SelfReferencingMacroStopsWithAMessage) {
  ScratchDir work;
  // The Define statement is substituted too: "%%" puts the reference into the value.
  WriteFileBytes(work.File("script.txt"), "Define \"A=x%%A%%\";\r\n%A%;\r\n");
  ProcessOptions options = InFolder(work, {"script.txt", "out.log"});
  const ProcessResult result = RunProcess(TARLIC_BINARY, options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("does a macro refer to itself?"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST(Robustness, NeverWaitsForEnterWithoutATerminal) {
  ScratchDir work;
  WriteFileBytes(work.File("script.txt"), "WaitOnExit on;\r\n");
  // Standard input stays open and silent: a program that waited for Enter would hang here.
  ProcessOptions options = InFolder(work, {"script.txt", "out.log"});
  options.stdinKind = StdinKind::OpenPipe;
  options.timeoutSeconds = 60;
  const ProcessResult result = RunProcess(TARLIC_BINARY, options);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace tarlic::test
