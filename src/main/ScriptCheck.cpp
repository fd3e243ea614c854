#include "ScriptCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <variant>

#include "interpreter/Interpreter.h"
#include "interpreter/ScriptReader.h"
#include "operators/Operators.h"
#include "util/MessageText.h"

namespace tarlic {

namespace {

std::string CurrentMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return CutLongTokens(e.what());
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
    std::string found = errors_ == 0 ? "no errors" : Counted(errors_, "error");
    if (warnings_ > 0) found += ", " + Counted(warnings_, "warning");
    std::fprintf(out_, "Script check: %s (%s)\n", found.c_str(), counted.c_str());
    std::fflush(out_);
    // A warning names what runs otherwise than it reads; the script still runs as it is.
    return errors_ == 0 ? 0 : 1;
  }

 private:
  void Statement() {
    std::unique_ptr<TOperator> op;
    bool counted = false;
    bool parsed = false;
    // Read before the statement runs: an include makes another input the current one.
    std::optional<ScriptReader::IgnoredText> ignored;
    std::string file;
    try {
      const bool created = CreateOperator(op);
      ignored = reader_.IgnoredAfterTerminator();
      file = reader_.ScriptName;
      if (!created) {
        WarnIgnored(file, ignored);
        return;
      }
      // A statement of blanks only is no statement (a pre-scan drops it too).
      if (op && typeid(*op) != typeid(TOperator)) {
        ++statements_;
        counted = true;
      }
      parsed = true;
      if (op) Look(*op);
      if (op && RunsInCheck(*op)) {
        op->Execute();
        files_.insert(reader_.ScriptName);
      } else if (const auto* select = dynamic_cast<const TOpDefineSelect*>(op.get())) {
        select->DefineUnknown();
      }
    } catch (...) {
      if (!counted) ++statements_;
      if (file.empty()) {
        ignored = reader_.IgnoredAfterTerminator();
        file = reader_.ScriptName;
      }
      Report(CurrentMessage(), parsed);
    }
    WarnIgnored(file, ignored);
  }

  // What a parsed statement does otherwise than it reads. Statement words are matched whole
  // (the keyword table, modes, on/off and trigger kinds alike), so a word with letters added
  // or missing is an error, never taken for another by its start.
  void Look(const TOperator& op) {
    if (dynamic_cast<const TOpConnect*>(&op)) {
      connected_ = true;
      return;
    }
    const auto* option = dynamic_cast<const TOpOptions*>(&op);
    if (option && std::holds_alternative<int32_t>(option->Value) && !connected_) {
      Warn(reader_.ScriptName, StatementLine(), StatementColumn(),
           "CommitCount before any Connect reaches no connection: each connection gets 100 "
           "at its Connect; write CommitCount after the Connect statements");
    }
  }

  void WarnIgnored(const std::string& file,
                   const std::optional<ScriptReader::IgnoredText>& ignored) {
    if (!ignored) return;
    Warn(file, ignored->line, ignored->column,
         "text after \";\" on the same line is ignored: \"" + ShownToken(ignored->text) +
             "\" (a statement starts on a new line)");
  }

  int StatementLine() const {
    const std::vector<int>& lines = reader_.StatementLineNumbers;
    return lines.empty() ? 0 : lines.front();
  }
  int StatementColumn() const {
    if (reader_.StatementLines.empty()) return 1;
    const size_t first = reader_.StatementLines[0].find_first_not_of(" \t");
    return first == std::string::npos ? 1 : static_cast<int>(first) + 1;
  }

  void Warn(const std::string& file, int line, int column, const std::string& message) {
    ++warnings_;
    Print(file, line, column, "warning: " + message);
  }

  void Print(const std::string& file, int line, int column, std::string text) {
    // Messages of the reader start with a line break of their own; one line each here.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string shown =
        ValidUtf8(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + text);
    std::fprintf(out_, "%s\n", shown.c_str());
    std::fflush(out_);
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
    Print(reader_.ScriptName, line, column, message);
  }

  ScriptReader& reader_;
  std::FILE* out_;
  int errors_ = 0;
  int warnings_ = 0;
  int statements_ = 0;
  bool connected_ = false;  // a Connect came before: a CommitCount reaches its connection
  std::set<std::string> files_;
};

}  // namespace

int CheckScript(const std::string& scriptName, std::FILE* out) {
  SessionScope scope;
  return Checker(*scope.session().Reader, out).Run(scriptName);
}

}  // namespace tarlic
