/*
 * Runs scripts for tests, either through RunProcess on a real executable or through the
 * interpreter inside the test process, and gathers the exit code and log. Both ways write the
 * script into the test's folder first and split the log with LogLines afterwards. A third run ends
 * the executable as soon as a given text shows in its log, and RecoveryFilesIn then finds what
 * such a run left behind.
 */
#include "ScriptRun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LogLines.h"
#include "RunProcess.h"
#include "interpreter/Interpreter.h"

namespace tarlic::test {

RunResult RunScriptIn(const std::string& program, const ScratchDir& dir, std::string_view script,
                      const std::string& scriptName, const std::string& stdinName,
                      Stderr stderrCheck) {
  ProcessOptions options;
  options.workDir = dir.path().string();
  options.args = {scriptName, "out.log"};
  if (stdinName.empty()) {
    WriteFileBytes(dir.File(scriptName), script);
  } else {
    WriteFileBytes(dir.File(stdinName), script);
    options.stdinFile = dir.File(stdinName);
  }
  std::error_code ec;
  std::filesystem::remove(dir.File("out.log"), ec);
  const ProcessResult process = RunProcess(program, options);
  RunResult result;
  // timedOut and signal are not passed on: a run ended by the time limit or a signal shows as
  // exitCode -1.
  result.exitCode = process.exitCode;
  result.out = process.out;
  result.err = process.err;
  if (stderrCheck == Stderr::MustBeEmpty) {
    // EXPECT_EQ notes the failure without stopping, so the log below is still collected for the
    // caller.
    EXPECT_EQ(result.err, "") << "tarlic wrote to standard error running " << scriptName;
  }
  if (std::filesystem::exists(dir.File("out.log"), ec))
    result.log = ReadFileBytes(dir.File("out.log"));
  result.lines = LogLines(result.log);
  return result;
}

ProcessResult RunScriptKilledAt(const std::string& program, const ScratchDir& dir,
                                std::string_view script, const std::string& logText) {
  WriteFileBytes(dir.File("script.tls"), script);
  const std::string log = dir.File("out.log");
  std::error_code ec;
  std::filesystem::remove(log, ec);
  ProcessOptions options;
  options.workDir = dir.path().string();
  options.args = {"script.tls", "out.log"};
  options.stdinKind = StdinKind::OpenPipe;
  // Asked in each polling round, so the process may log a little past logText before it dies. If
  // the text never comes, the run ends by itself or at the time limit, which sets timedOut.
  options.killWhen = [&log, &logText] {
    std::error_code missing;
    return std::filesystem::exists(log, missing) &&
           ReadFileBytes(log).find(logText) != std::string::npos;
  };
  return RunProcess(program, options);
}

// The paths come in the order the folder listing gives, which is not sorted.
std::vector<std::string> RecoveryFilesIn(const ScratchDir& dir) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("tarlic-recovery-"))
      files.push_back(entry.path().string());
  return files;
}

RunResult RunScriptInProcess(const ScratchDir& dir, std::string_view script,
                             const std::string& name) {
  const std::string scriptPath = dir.File(name + ".tls");
  const std::string logPath = dir.File(name + ".log");
  WriteFileBytes(scriptPath, script);
  RunResult result;
  {
    // The session ends with this block, before the log is read back. Unlike RunScriptIn, a run
    // that left no log raises here.
    SessionScope scope;
    result.exitCode = RunScript(scriptPath, logPath) ? 0 : 1;
  }
  result.log = ReadFileBytes(logPath);
  result.lines = LogLines(result.log);
  return result;
}

}  // namespace tarlic::test
