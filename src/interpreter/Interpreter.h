// The script interpreter: run options, the script reader, the log and the run loop.
// Everything that lives for the whole run sits in one Session object, so that a test can
// run many scripts in one process, each on fresh state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

class TmDB;
class TOperator;     // operators/Operators.h
class ScriptReader;  // interpreter/ScriptReader.h
class LogWriter;     // interpreter/LogWriter.h
class RejectFile;    // move/RejectFile.h
class SwitchedOff;   // dialect/SwitchedOff.h
class RunReport;     // interpreter/RunReport.h

struct TTriggerDesc;  // dialect/TriggerCatalog.h

// Indexes of the run option flags.
enum RunOptionIndex : int {
  optEcho = 1,
  optResult = 2,
  optError = 3,
  optBreakOnError = 4,
  optWaitOnExit = 5,
  optInputIsConsole = 6,
  optLogIsConsole = 7,
  optRestoreTriggers = 8,
};
constexpr int kRunOptionCount = 8;

struct TRunOptions {
  // Index 0 is unused; 1..8 as above.
  bool Flags[kRunOptionCount + 1] = {false, false, true, true, true, true, true, true, true};
  std::vector<bool> OptionStack[kRunOptionCount + 1];

  bool& operator[](int index) { return Flags[index]; }
  bool operator[](int index) const { return Flags[index]; }
};

// Four-part program version: major.minor.release.build.
struct FileVersion {
  uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
  std::string Text() const;  // "%d.%d.%d.%d"
};

// State that outlives statements, one per run.
struct Session {
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  TRunOptions RunOptions;
  std::unique_ptr<ScriptReader> Reader;
  std::unique_ptr<LogWriter> Log;
  int32_t WarningCount = 0;
  int32_t TransactionDepth[2] = {0, 0};  // connections 1 and 2
  std::unique_ptr<TmDB> mDB;             // the data module with the connection slots
  // What the run switched off and has not switched on again, per connection: the trigger
  // operators, the slots' catalogue calls and the end-of-run restore all work on this one.
  std::unique_ptr<SwitchedOff> Switched;
  // Where the moves keep their refused rows (the Rejects statement); null for nowhere.
  std::unique_ptr<RejectFile> Rejects;
  // The destination table where PacketBM records the packets it moved (the Checkpoint
  // statement); empty while off.
  std::string CheckpointTable;
  // How many pairs of connections PacketBM moves its packets on (the Workers statement).
  int32_t Workers = 1;
  // What the run did, gathered for a report file (--report); null when none is asked for.
  // Not owned: the report outlives the session, so that its end is in it too.
  RunReport* Report = nullptr;
};

// The session the operators work on: the one the innermost SessionScope installed. Outside
// every scope there is none, and asking for it raises.
Session& CurrentSession();
class SessionScope {
 public:
  SessionScope();
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;
  Session& session() { return *session_; }

 private:
  std::unique_ptr<Session> session_;
  Session* previous_;
};

// Shortcuts to the current session's run options.
inline TRunOptions& RunOptions() {
  return CurrentSession().RunOptions;
}

// --- the reader, as the operators use it ------------------------------------------------
// Next token of the current statement; false when the statement has no further token.
bool ReadToken(std::string& token);
// Shows `replacement` instead of the last token read wherever Echo writes the statement
// (for passwords).
void HideLastTokenFromEcho(std::string replacement);
// Reader positions: line index in the statement from 0, character from 1.
int CurLine();
int CurChar();
int TokenLine();
int TokenChar();
// Makes the console ("Con") or the named file the current input; the previous input is
// pushed on the include stack. Throws "File not found: <name>".
void OpenScript(const std::string& name);
// Appends a "name=value" entry to the macro table.
void AddMacro(const std::string& definition);
// The value of a macro name: a new GUID for NEW_GUID, else the first entry's value or "".
std::string MacroValue(std::string_view name);
// Whether the macro table holds an entry of the name.
bool MacroDefined(std::string_view name);

// --- the log ----------------------------------------------------------------------------
// Writes a text to the log: unchanged when it ends in a line feed, else as one line.
void WriteLog(std::string_view text);
// Finishes the current log and makes the console or the named file the log.
void OpenLog(const std::string& name);
// Finishes a log file with its finish line and closes it; the log is the console afterwards.
void CloseLog();
// A failure text as one line on standard output.
void ShowError(std::string_view text);

// The version stored in the running executable (0.0.0.0 when it has none).
FileVersion ProgramVersion();
// The version stored in an executable file (0.0.0.0 when it has none or is unreadable).
FileVersion ReadFileVersion(const std::string& path);

// --- the run ----------------------------------------------------------------------------
// Runs a whole script; true when no failure occurred.
bool RunScript(const std::string& scriptName, const std::string& logName);

// --- stop signals -----------------------------------------------------------------------
// Installs the handling of SIGINT, SIGTERM and SIGHUP for the process: a first signal ends
// the run at the next row or statement boundary through its finishing steps; a second one
// ends the process at once, writing what was left switched off.
void InstallInterruptHandling();
// The triggers (of connections 1 and 2, as given) and the constraints the current session
// has switched off and not yet on again, as the console notice of a second signal shows
// them.
std::string SwitchedOffText(const std::vector<TTriggerDesc> (&triggersOff)[2]);
// Hands that text to the signal handler; called whenever it may have changed. Without an
// argument the triggers are those the session records as switched off.
void PublishSwitchedOffState();
void PublishSwitchedOffState(const std::vector<TTriggerDesc> (&triggersOff)[2]);

// Keyword table lookup: operator number 0..40, or -1.
int FindKeyword(std::string_view token);

// Fetches the next statement and creates (and parses) its operator; false when the fetched
// statement is empty.
bool CreateOperator(std::unique_ptr<TOperator>& op);

}  // namespace tarlic
