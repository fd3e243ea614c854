/*
 * Turns the program's arguments into a CommandLine and supplies the help and version texts. Only
 * the first argument can choose a mode: help, version, check and invalid input return at once, and
 * whatever remains is a run, with script and log taken from the position that `first` has reached.
 */
#include "CommandLine.h"

#include <string_view>

#include "interpreter/Interpreter.h"

namespace tarlic {

// Mistakes are not thrown but returned as Mode::Invalid, with the reason in `problem`.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Index of the script name: 1 normally, 2 after "--", 3 after "--report file" and 4 when "--"
  // follows that. In "tarlic --report r.json -- a b" the script is argv[4] and the log argv[5].
  int first = 1;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    using Mode = CommandLine::Mode;
    if (arg == "--help" || arg == "-h") {
      line.mode = Mode::Help;
      return line;
    }
    if (arg == "--version" || arg == "-V") {
      line.mode = Mode::Version;
      return line;
    }
    if (arg == "--check") {
      // argc counts the program name too, so "--check script" makes exactly 3.
      if (argc < 3) {
        line.mode = Mode::Invalid;
        line.problem = "--check needs the name of a script";
        return line;
      }
      if (argc > 3) {
        line.mode = Mode::Invalid;
        line.problem = "--check takes one script, not a log";
        return line;
      }
      line.mode = Mode::Check;
      line.script = argv[2];
      return line;
    }
    if (arg == "--report") {
      // An empty name is refused because an empty `report` means that no report is wanted.
      if (argc < 3 || argv[2][0] == '\0') {
        line.mode = Mode::Invalid;
        line.problem = "--report needs the name of the file to write";
        return line;
      }
      line.report = argv[2];
      first = 3;
      // argv[3] is read only if it was given; otherwise the run has no script name and keeps
      // "Con".
      const std::string_view next = argc > 3 ? argv[3] : "";
      if (next == "--") {
        first = 4;
      } else if (next.size() > 2 && next.substr(0, 2) == "--") {
        line.mode = Mode::Invalid;
        line.problem = "--report goes with a run, not with " + std::string(next);
        return line;
      }
    } else if (arg == "--") {
      first = 2;
    } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      // A mistyped switch must not be taken for a script name and then reported missing.
      line.mode = Mode::Invalid;
      // Words with a single dash, other than -h and -V, do not come here and count as script
      // names.
      line.problem = "Unknown option: " + std::string(arg);
      return line;
    }
  }
  // Names not given keep their default "Con", the console.
  if (argc > first) line.script = argv[first];
  if (argc > first + 1) line.log = argv[first + 1];
  return line;
}

// The numbers come from the executable file by way of ProgramVersion, so one without a readable
// version section shows 0.0.0.0.
std::string VersionText() {
  return "Tarlic version " + ProgramVersion().Text();
}

// A raw string, printed exactly as laid out here, quotes and line breaks included. The switches at
// its top repeat what ParseCommandLine accepts, so change both together.
std::string HelpText() {
  return R"(Usage: tarlic [script|Con] [log|Con]   run a script; Con: standard input/output
       tarlic --report run.json script [log]   run, and write a JSON report
       tarlic --check script            check a script: every error, no database
       tarlic --help | -h, --version | -V    this text, the version

Statements (end each with ";"; the digit names connection 1 or 2):
 connections  Connect1/2 url | path user password;  StartTransaction1/2;
              Commit1/2;  ForceWrites1/2 on|off
 queries      Select1/2 sql;  Execute1/2 sql;  Test1/2 sql expression message
              ExecuteFile1/2 file;  SelectFile1/2 file;  DefineSelect1/2 N sql
 moves        BatchMove1/2 table map mode [on|off [on|off]] [condition]
              PrepareSelect1/2 id sql;  UnprepareSelect ids;  Compare1/2 table
              PacketBM1/2 id table key size desttable map mode on|off on|off
              modes: batAppend batUpdate batAppendUpdate batDelete batCopy
              CreateTable1/2 table [dest];  CopyDatabase1/2 [include [exclude]]
 maintenance  Unactivate1/2 [kinds] table;  Activate1/2 [kinds] table;
              Constraint1/2 name on|off;  SyncGenerators1/2 names [max] [offset]
 options      Echo Result Error BreakOnError WaitOnExit RestoreTriggers
              on|off|push on|push off|pop;  CommitCount n: a move's rows per
              commit outside a transaction (100 per connection from its Connect)
              Workers n;  Checkpoint table|off: PacketBM in parallel, resumable
 script       In file;  Out file;  Req version;  Rejects file|off;
              Define N=value (%N%);  DefineEnv N=VARIABLE;  DefineFile N=path
Exit: 0 success, 2 success with warnings, 1 error.  man tarlic, docs/manual.md
)";
}

}  // namespace tarlic
