// RunScript: the statement loop with its error policy and finishing steps.
#include <cstdio>
#include <exception>

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "interpreter/RunReport.h"
#include "interpreter/ScriptReader.h"
#include "operators/Operators.h"
#include "util/Format.h"
#include "util/Interrupt.h"
#include "util/MessageText.h"

namespace tarlic {

namespace {

std::string CurrentMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    // A message may quote a token or a value of any size; the log and the console get it cut.
    return CutLongTokens(e.what());
  } catch (...) {
    return "Unknown failure";
  }
}

// The progress line overwrites itself on the console; only shown while both the script
// and the log are files, so that it never mixes into console output.
void WriteProgress(const ScriptReader& reader, const TRunOptions& options) {
  if (reader.Statements.empty() || options[optInputIsConsole] || options[optLogIsConsole]) {
    return;
  }
  const int64_t index = static_cast<int64_t>(reader.StatementIndex);
  const int64_t total = static_cast<int64_t>(reader.Statements.size());
  const std::string line =
      Format("Operations executed : %d from %d. (%d %%)", static_cast<int>(index),
             static_cast<int>(total), static_cast<int>(index * 100 / total)) +
      "\r";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// One statement: create, Execute, or the empty-statement step. Failures propagate.
void RunStatement(Session& session) {
  std::unique_ptr<TOperator> op;
  if (CreateOperator(op)) {
    if (!op) throw Error("error create operator");
    op->Execute();
    if (session.Report) session.Report->StatementEnded();
    session.Log->WriteLog("");
    WriteProgress(*session.Reader, session.RunOptions);
    return;
  }
  // Only a statement closed by its own ";" is the rollback gesture; blank or comment lines
  // that merely run to the end of an input must not roll back the including script's work.
  if (!session.Reader->StatementTerminated()) return;
  try {
    RollbackOpenTransactions();
  } catch (...) {
    // The empty statement reports nothing.
  }
}

}  // namespace

bool CreateOperator(std::unique_ptr<TOperator>& op) {
  op.reset();
  Session& session = CurrentSession();
  ScriptReader& reader = *session.Reader;
  const std::string text = reader.FetchStatement();
  if (text.empty()) return false;
  if (session.Report)
    session.Report->StatementStarted(reader.ScriptName, reader.StatementFirstLine());
  // The echo is written once the statement is parsed, since parsing finds the passwords it
  // must hide, and still ahead of any failure of the statement.
  const auto echo = [&] {
    if (session.RunOptions[optEcho]) session.Log->WriteLog(reader.EchoText());
  };
  try {
    std::string keyword;
    reader.ReadToken(keyword);
    if (session.Report) session.Report->StatementKeyword(keyword);
    const int number = FindKeyword(keyword);
    if (number < 0) {
      throw Error("Unknown operator: \"" + ShownToken(keyword) +
                  "\". Line: " + std::to_string(reader.TokenLine + 1) +
                  "; Char: " + std::to_string(reader.TokenChar));
    }
    op = CreateOperatorByNumber(number);
  } catch (...) {
    echo();
    throw;
  }
  echo();
  return true;
}

bool RunScript(const std::string& scriptName, const std::string& logName) {
  Session& session = CurrentSession();
  ScriptReader& reader = *session.Reader;
  LogWriter& log = *session.Log;
  TRunOptions& options = session.RunOptions;
  session.WarningCount = 0;
  bool result = true;

  const auto fail = [&result](const std::string& message) {
    ShowError("\n" + message);
    result = false;
  };

  try {
    reader.OpenScript(scriptName);
    log.OpenLog(logName);
    reader.Statements.clear();
    reader.StatementIndex = 0;
    if (!options[optInputIsConsole]) reader.PreScan();
  } catch (...) {
    // The script never started: no finishing steps; a log file left open is finished when
    // the session ends.
    fail(CurrentMessage());
    return result;
  }

  // A stop signal ends the statement loop at the next boundary; the finishing steps still
  // run, so that triggers and keys switched off are switched on again and the log is
  // finished. The interruption is logged whatever the Error option says.
  bool interruptReported = false;
  const auto reportInterrupt = [&] {
    const int signal = InterruptSignal();
    if (!signal) return;
    result = false;
    // Nobody who sent a stop signal waits for Enter.
    options[optWaitOnExit] = false;
    if (interruptReported) return;
    interruptReported = true;
    const std::string message = Interrupted(signal).what();
    if (!options[optLogIsConsole]) ShowError("\n" + message);
    log.WriteLog(message);
  };

  PublishSwitchedOffState();
  try {
    while (!InterruptSignal() && !reader.ScriptFinished()) {
      try {
        RunStatement(session);
      } catch (...) {
        const std::string message = CurrentMessage();
        const bool stopped = InterruptSignal() != 0;
        if (!options[optLogIsConsole]) ShowError("\n" + message);
        result = false;
        if (options[optError] || stopped) log.WriteLog(message);
        if (RunReport* report = session.Report) {
          // A statement that could not even be read (a macro that runs away) is named by
          // the place the reader stopped at.
          if (!report->InStatement())
            report->StatementStarted(reader.ScriptName, reader.StatementFirstLine());
          report->StatementFailed(message, stopped);
        }
        try {
          throw;
        } catch (const Interrupted&) {
          interruptReported = true;  // its message was the one just logged
        } catch (...) {
        }
        if (stopped || options[optBreakOnError]) break;
      }
      PublishSwitchedOffState();
    }
  } catch (...) {
    fail(CurrentMessage());
  }
  reportInterrupt();

  try {
    RestoreSwitchedState();
    // A first signal that came during the restore still makes the run a failed one.
    reportInterrupt();
    log.CloseLog();
  } catch (...) {
    fail(CurrentMessage());
  }
  return result;
}

}  // namespace tarlic
