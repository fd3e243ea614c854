// The switches a person types first: --help and --version answer and exit 0; anything else
// that looks like a switch is refused; a script whose name looks like one still runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

// Starts the tarlic binary with a given argument list in a scratch folder and checks which stream
// answers, what it says and the exit code. Help and version must answer on standard output alone,
// while a refused command line must write to standard error alone and leave the folder empty. The
// last test covers the opposite case, a script file called --help that has to run. The tests share
// no state: each has its own folder.
ProcessResult Tarlic(const ScratchDir& dir, std::vector<std::string> args) {
  ProcessOptions options;
  options.workDir = dir.path().string();
  options.args = std::move(args);
  return RunProcess(TARLIC_BINARY, options);
}

// Only the newline is removed, so a carriage return would stay and count towards the width checked
// in the help test.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CommandLine, HelpFitsOneScreenAndNamesStatementsExitCodesAndManual) {
  ScratchDir dir;
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const ProcessResult run = Tarlic(dir, {help});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: tarlic [script|Con] [log|Con]", 0), 0u) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_LE(lines.size(), 24u) << run.out;
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    for (const char* word : {"Connect1/2",       "StartTransaction1/2",
                             "Commit1/2",        "Select1/2",
                             "Execute1/2",       "Test1/2",
                             "BatchMove1/2",     "PacketBM1/2",
                             "PrepareSelect1/2", "UnprepareSelect",
                             "Unactivate1/2",    "Activate1/2",
                             "Constraint1/2",    "SyncGenerators1/2",
                             "ForceWrites1/2",   "Echo",
                             "Result",           "Error",
                             "BreakOnError",     "WaitOnExit",
                             "RestoreTriggers",  "CommitCount",
                             "In file",          "Out file",
                             "Define",           "Req",
                             "batAppendUpdate",  "--check",
                             "--version",        "0 success, 2 success with warnings",
                             "1 error",          "man tarlic",
                             "docs/manual.md",   "DefineEnv",
                             "DefineFile",       "Rejects",
                             "DefineSelect1/2",  "--report run.json",
                             "Compare1/2",       "batCopy",
                             "CreateTable1/2",   "CopyDatabase1/2",
                             "Workers",          "Checkpoint"}) {
      EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
    // Nothing ran: no log, no summary line.
    EXPECT_EQ(run.out.find("Work completed"), std::string::npos);
  }
}

TEST(CommandLine, VersionIsTheBannerVersion) {
  ScratchDir dir;
  // The banner of a run whose log is the console.
  WriteFileBytes(dir.File("empty.tls"), "");
  // An empty script is enough, since only the banner is wanted; the expected version is read from
  // it rather than written here, so a new version needs no change to this test.
  const ProcessResult banner = Tarlic(dir, {"empty.tls"});
  const size_t at = banner.out.find("Tarlic version ");
  ASSERT_NE(at, std::string::npos) << banner.out;
  // Cut at the first carriage return or newline, whichever line ending the console log uses. If
  // there were neither, the count would run past the end and substr would take the rest.
  const std::string bannerLine = banner.out.substr(at, banner.out.find_first_of("\r\n", at) - at);
  for (const char* version : {"--version", "-V"}) {
    SCOPED_TRACE(version);
    const ProcessResult run = Tarlic(dir, {version});
    EXPECT_EQ(run.exitCode, 0);
    // Equality, not a search: the banner line and one plain newline are the entire output.
    EXPECT_EQ(run.out, bannerLine + "\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLine, UnknownSwitchOrCheckWithoutScriptIsRefused) {
  ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Case& c : {Case{{"--hepl"}, "Unknown option: --hepl"},
                        Case{{"--check"}, "--check needs the name of a script"},
                        Case{{"--check", "a.tls", "b.log"}, "--check takes one script"},
                        Case{{"--report"}, "--report needs the name of the file to write"},
                        Case{{"--report", "run.json", "--check", "a.tls"},
                             "--report goes with a run, not with --check"}}) {
    SCOPED_TRACE(c.says);
    const ProcessResult run = Tarlic(dir, c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("tarlic --help"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // No file was made for a log named after the switch, nor a report.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CommandLine, ScriptNamedLikeASwitchRunsByPath) {
  ScratchDir dir;
  // One harmless statement that needs no database, so success depends only on how the arguments
  // are read.
  WriteFileBytes(dir.File("--help"), "Define X=1;\n");
  // Two ways to name the file: a path that does not begin with a dash, and a bare -- after which
  // --help is taken as a name.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"./--help", "run.log"}, {"--", "--help", "run.log"}}) {
    SCOPED_TRACE(args[0]);
    // The second round must not find the first one's log, or the check at the end could pass on
    // old text. On the first round there is nothing to remove, which is not an error.
    std::filesystem::remove(dir.File("run.log"));
    const ProcessResult run = Tarlic(dir, args);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Work completed successfully"), std::string::npos) << run.out;
    // Help would also exit with 0, so the exit code alone could not tell a run from a printed
    // usage text.
    EXPECT_EQ(run.out.find("Usage:"), std::string::npos) << run.out;
    const std::string log = ReadFileBytes(dir.File("run.log"));
    EXPECT_NE(log.find("Tarlic version "), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace tarlic::test
