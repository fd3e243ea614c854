// Runs the tarlic executable as a user would: in a folder of its own, with a chosen
// standard input, capturing standard output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarlic::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  bool timedOut = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

enum class StdinKind {
  File,      // the file `stdinFile` (or /dev/null when it is empty)
  OpenPipe,  // a pipe that stays open and silent: a read from it never returns
};

struct ProcessOptions {
  std::string workDir;
  std::vector<std::string> args;  // after the program name
  StdinKind stdinKind = StdinKind::File;
  std::string stdinFile;
  int timeoutSeconds = 120;  // a guard against hangs, not a measurement
  // Asked while the process runs; once it says true the process is killed with SIGKILL, as
  // an operator's kill -9 or a crash would end it at that point.
  std::function<bool()> killWhen;
  // Asked while the process runs, until it answers a signal other than 0: that signal is
  // then sent to the process, once (an operator's Ctrl-C or kill).
  std::function<int()> signalWhen;
};

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options);

// The tarlic executable run in `workDir` with `args`, standard input from /dev/null.
inline ProcessResult RunTarlicIn(const std::string& workDir, std::vector<std::string> args) {
  ProcessOptions options;
  options.workDir = workDir;
  options.args = std::move(args);
  return RunProcess(TARLIC_BINARY, options);
}

}  // namespace tarlic::test
