// What the command line asks for: a run (the script and log names), or one of the switches
// that answer without running a script.
#pragma once

#include <string>

namespace tarlic {

struct CommandLine {
  enum class Mode { Run, Help, Version, Check, Invalid };
  Mode mode = Mode::Run;
  std::string script = "Con";
  std::string log = "Con";
  std::string problem;  // for Invalid: what is wrong
  std::string report;   // --report: the JSON file the run's report is written to; empty for none
};

// A switch is recognised only as the first argument; "--" there ends the switches, so that
// "tarlic -- --help" runs a script of that name (as "./--help" does). "--report file" is the
// one switch that goes with a run: the script (or that "--") follows it.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The text of --help and of --version.
std::string HelpText();
std::string VersionText();

}  // namespace tarlic
