#include "ScriptCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "interpreter/Interpreter.h"
#include "interpreter/ScriptReader.h"
#include "operators/Operators.h"

namespace tarlic {

namespace {

std::string CurrentMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown failure";
  }
}

// The statements a check runs: they change only what the reader does with the statements
// after them (macros, includes) or refuse the whole script (Req). A secret is read as the
// run reads it, so that one missing from this environment is an error here too. Every other
// statement would reach a database, a log or a file, so it is parsed only.
bool RunsInCheck(const TOperator& op) {
  return dynamic_cast<const TOpDefine*>(&op) || dynamic_cast<const TOpDefineSecret*>(&op) ||
         dynamic_cast<const TOpInclude*>(&op) || dynamic_cast<const TOpReq*>(&op);
}

std::string Counted(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

class Checker {
 public:
  Checker(ScriptReader& reader, std::FILE* out) : reader_(reader), out_(out) {}

  int Run(const std::string& scriptName) {
    try {
      reader_.OpenScript(scriptName);
    } catch (...) {
      std::fprintf(out_, "%s: %s\n", scriptName.c_str(), CurrentMessage().c_str());
      return 1;
    }
    files_.insert(scriptName);
    for (;;) {
      try {
        if (reader_.ScriptFinished()) break;
      } catch (...) {
        // The input itself cannot be read on: nothing after this point can be checked.
        Report(CurrentMessage());
        break;
      }
      Statement();
    }
    const std::string counted = Counted(statements_, "statement") + " in " +
                                Counted(static_cast<int>(files_.size()), "file");
    if (errors_ == 0) {
      std::fprintf(out_, "Script check: no errors (%s)\n", counted.c_str());
    } else {
      std::fprintf(out_, "Script check: %s (%s)\n", Counted(errors_, "error").c_str(),
                   counted.c_str());
    }
    std::fflush(out_);
    return errors_ == 0 ? 0 : 1;
  }

 private:
  void Statement() {
    std::unique_ptr<TOperator> op;
    bool counted = false;
    bool parsed = false;
    try {
      if (!CreateOperator(op)) return;
      // A statement of blanks only is no statement (a pre-scan drops it too).
      if (op && typeid(*op) != typeid(TOperator)) {
        ++statements_;
        counted = true;
      }
      parsed = true;
      if (op && RunsInCheck(*op)) {
        op->Execute();
        files_.insert(reader_.ScriptName);
      }
    } catch (...) {
      if (!counted) ++statements_;
      Report(CurrentMessage(), parsed);
    }
  }

  // An error at the token the reader stood on last (a statement that failed to run: at its
  // first token), named by the file and the line of that file the token was read from. A
  // statement whose macros brought in line breaks has more lines than the file: its later
  // lines are named by the statement's last file line.
  void Report(const std::string& message, bool atStatementStart = false) {
    ++errors_;
    const std::vector<int>& lines = reader_.StatementLineNumbers;
    size_t index = static_cast<size_t>(std::max(reader_.TokenLine, 0));
    int column = std::max(reader_.TokenChar, 1);
    if (atStatementStart && !reader_.StatementLines.empty()) {
      index = 0;
      const size_t first = reader_.StatementLines[0].find_first_not_of(" \t");
      column = first == std::string::npos ? 1 : static_cast<int>(first) + 1;
    }
    const int line = lines.empty() ? 0 : lines[std::min(index, lines.size() - 1)];
    std::string text = message;
    // Messages of the reader start with a line break of their own; one line each here.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(out_, "%s:%d:%d: %s\n", reader_.ScriptName.c_str(), line, column, text.c_str());
    std::fflush(out_);
  }

  ScriptReader& reader_;
  std::FILE* out_;
  int errors_ = 0;
  int statements_ = 0;
  std::set<std::string> files_;
};

}  // namespace

int CheckScript(const std::string& scriptName, std::FILE* out) {
  SessionScope scope;
  return Checker(*scope.session().Reader, out).Run(scriptName);
}

}  // namespace tarlic
