// One run of the tarlic executable on a script in a test's folder, with the log it wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ScratchDir.h"

namespace tarlic::test {

struct RunResult {
  int exitCode = -1;
  std::string out;                 // standard output (progress and summary lines)
  std::string log;                 // the log file
  std::vector<std::string> lines;  // the log's lines, without line ends
};

// Runs `program` in `dir` as "program <script> out.log", the script written to `scriptName`
// there first. With `stdinName` the script is instead given on standard input from that file
// of the folder and `scriptName` is passed as the script argument as it stands ("Con").
// A log left by an earlier run is removed first so that a run that writes none shows empty.
RunResult RunScriptIn(const std::string& program, const ScratchDir& dir, std::string_view script,
                      const std::string& scriptName = "script.tls",
                      const std::string& stdinName = {});

}  // namespace tarlic::test
