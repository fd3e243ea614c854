// Runs the tarlic executable the way a person at a terminal does: its standard input,
// output and error are one pseudo-terminal, whose whole output the test gets back.
#pragma once

#include <string>
#include <vector>

namespace tarlic::test {

struct PtyResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  bool timedOut = false;
  std::string output;     // everything written to the terminal, as written
  bool answered = false;  // whether `answerAfter` appeared and Enter was sent
};

// Runs `program` with `args` in `workDir`. When the output shows `answerAfter` (if not
// empty), Enter is typed once.
PtyResult RunInPty(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir, const std::string& answerAfter = {});

}  // namespace tarlic::test
