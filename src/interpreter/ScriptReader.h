// The script reader: the current input with the stack of including inputs, the pre-scanned
// statements of the main script, the macro table, and the reading position in the current
// statement that ReadToken moves on.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/Interpreter.h"
#include "interpreter/Macros.h"
#include "interpreter/ScriptInput.h"

namespace tarlic {

// One saved input of the include stack.
struct TFileInfo {
  std::unique_ptr<ScriptInput> Input;  // read position kept: reading resumes where it stopped
  std::string ScriptName;
  bool PreScanned = false;
};

// Used as a stack; the last item is the top.
class TFileStack {
 public:
  void Push(std::unique_ptr<TFileInfo> info) { items_.push_back(std::move(info)); }
  std::unique_ptr<TFileInfo> Pop();
  bool Empty() const { return items_.empty(); }
  size_t Count() const { return items_.size(); }
  // Closes the saved inputs from the top down.
  void Clear();
  ~TFileStack() { Clear(); }

 private:
  std::vector<std::unique_ptr<TFileInfo>> items_;
};

class ScriptReader {
 public:
  // A script including itself would otherwise never end; inputs open at once are limited.
  static constexpr size_t kMaxOpenInputs = 64;

  ScriptReader(TRunOptions& options, LogWriter& log);
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // Makes the console ("Con", any case) or the named file the current input; the previous
  // input, if any, is pushed on the include stack. Raises "File not found: <name>".
  void OpenScript(const std::string& name);
  // The same with a text held in memory standing in for a file of that name.
  void OpenScriptText(const std::string& name, std::string text);
  void CloseScript();
  void PreScan();
  bool InputAtEnd();
  // True when the current input has no more statements and no including input is left;
  // resumes the including input otherwise.
  bool ScriptFinished();
  std::string ReadStatement();
  // The next statement, macros substituted, with StatementLines loaded.
  std::string FetchStatement();
  // True when the last statement read was closed by a ";" (and not by the end of its input).
  bool StatementTerminated() const { return terminated_; }
  // Text that followed the closing ";" on its line (a comment aside), which no statement
  // reads: where it stands in its input (line and character, from 1) and what it is.
  struct IgnoredText {
    int line = 0;
    int column = 0;
    std::string text;
  };
  // Of the last statement ReadStatement read; none for a pre-scanned one.
  const std::optional<IgnoredText>& IgnoredAfterTerminator() const { return ignored_; }

  std::string MacroValue(std::string_view name) const { return Macros.Value(name); }

  bool ReadToken(std::string& token);
  bool AtEnd() const;
  void Advance();

  // The current statement's lines joined, each followed by CR LF.
  std::string StatementText() const;
  // The same as Echo writes it: the tokens hidden by HideLastToken replaced.
  std::string EchoText() const;
  // Puts `replacement` in place of the last token read, in EchoText only: a statement may
  // carry a password that no log may show.
  void HideLastToken(std::string replacement);
  // Makes `text` the current statement, as if it had just been fetched (tests).
  void SetStatement(std::string_view text);

  std::string ScriptName;
  bool PreScanned = false;
  std::vector<std::string> Statements;
  std::vector<int> StatementFirstLines;  // the input's line of each Statements entry
  size_t StatementIndex = 0;

  std::vector<std::string> StatementLines;
  // The input's line number of each StatementLines entry, as read; empty for a statement
  // of the pre-scanned main script, whose lines are no longer known.
  std::vector<int> StatementLineNumbers;
  // The input's line number of the current statement's first line (0 when not known).
  int StatementFirstLine() const;
  int CurLine = 0;
  int CurChar = 1;
  int TokenLine = 0;
  int TokenChar = 0;

  TFileStack FileStack;
  MacroTable Macros;

 private:
  void Push(const std::string& name, std::unique_ptr<ScriptInput> input);
  void ResetPosition();
  char CurrentChar() const;

  // A stretch of the statement, from a token's first character to the position behind it.
  struct HiddenToken {
    int firstLine, firstChar, endLine, endChar;
    std::string replacement;
  };
  std::vector<HiddenToken> hidden_;

  TRunOptions& options_;
  LogWriter& log_;
  std::unique_ptr<ScriptInput> input_;
  bool terminated_ = false;
  std::optional<IgnoredText> ignored_;
};

}  // namespace tarlic
