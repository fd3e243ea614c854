// One run of the tarlic executable on a script in a test's folder, with the log it wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {

struct RunResult {
  int exitCode = -1;
  std::string out;                 // standard output (progress and summary lines)
  std::string err;                 // standard error
  std::string log;                 // the log file
  std::vector<std::string> lines;  // the log's lines, without line ends
};

// Runs `program` in `dir` as "program <script> out.log", the script written to `scriptName`
// there first. With `stdinName` the script is instead given on standard input from that file
// of the folder and `scriptName` is passed as the script argument as it stands ("Con").
// A log left by an earlier run is removed first so that a run that writes none shows empty.
// Tarlic writes nothing to standard error, so anything there (a password, an error that
// bypassed the log, a sanitizer's report) fails the calling test unless the caller takes
// standard error to check itself.
enum class Stderr { MustBeEmpty, CallerChecks };
RunResult RunScriptIn(const std::string& program, const ScratchDir& dir, std::string_view script,
                      const std::string& scriptName = "script.tls",
                      const std::string& stdinName = {}, Stderr stderrCheck = Stderr::MustBeEmpty);

// Runs `script` inside the test's own process, in a session of its own as the program gives
// each run: written to `<name>.tls` in `dir`, logged to `<name>.log` there. exitCode is 0
// when the run reported no failure, else 1; out and err stay empty.
RunResult RunScriptInProcess(const ScratchDir& dir, std::string_view script,
                             const std::string& name);

// Runs `script` as RunScriptIn does, on a console that never sends a line (so that an
// "In Con;" at its end waits), and kills the process with SIGKILL as soon as its log holds
// `logText`: a run ended there by an operator's kill -9 or a crash.
ProcessResult RunScriptKilledAt(const std::string& program, const ScratchDir& dir,
                                std::string_view script, const std::string& logText);

// The recovery files (tarlic-recovery-*) in `dir`, by full path.
std::vector<std::string> RecoveryFilesIn(const ScratchDir& dir);

}  // namespace tarlic::test
