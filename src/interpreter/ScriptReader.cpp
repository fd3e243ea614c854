/*
 * Reads a script input by input, cuts it into statements at ";" and cuts each statement into
 * tokens. ReadStatement gathers lines into StatementLines, FetchStatement takes either such a
 * statement or the next pre-scanned one and substitutes macros, and ReadToken then walks CurLine
 * and CurChar over those lines. Opening an input while another is current saves the old one on
 * FileStack, and ScriptFinished brings it back, so a caller asks ScriptFinished before each fetch.
 * Loading or replacing a statement resets the reading position and forgets the hidden tokens.
 */
#include "interpreter/ScriptReader.h"

#include <algorithm>

#include "dataset/Errors.h"
#include "interpreter/LogWriter.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

bool IsConsoleName(std::string_view name) {
  return SameText(name, "Con");
}

// Cuts a line at its first "//" outside double quotes. `quoted` is the quote state the line
// starts in; the comment scan works on a copy of it.
void CutComment(std::string& line, bool quoted) {
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      line.resize(i);
      return;
    }
  }
}

// Cuts a line at its first ";" outside double quotes; true when one was found. `quoted`
// carries the quote state from line to line. What followed the ";" goes to `rest`.
bool CutTerminator(std::string& line, bool& quoted, std::string& rest) {
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ';') {
      // `rest` is written only here, so it means something only after a true result.
      rest.assign(line, i + 1);
      line.resize(i);
      return true;
    }
  }
  return false;
}

}  // namespace

// The stack must not be empty: back() of an empty vector is undefined.
std::unique_ptr<TFileInfo> TFileStack::Pop() {
  std::unique_ptr<TFileInfo> top = std::move(items_.back());
  items_.pop_back();
  return top;
}

// Items go one at a time because vector::clear promises no order of destruction.
void TFileStack::Clear() {
  while (!items_.empty()) items_.pop_back();
}

ScriptReader::ScriptReader(TRunOptions& options, LogWriter& log) : options_(options), log_(log) {}

void ScriptReader::OpenScript(const std::string& name) {
  if (IsConsoleName(name)) {
    Push(name, OpenConsoleInput());
  } else {
    if (!ScriptFileExists(name)) throw Error("File not found: " + name);
    Push(name, nullptr);
  }
}

void ScriptReader::OpenScriptText(const std::string& name, std::string text) {
  Push(name, OpenMemoryInput(std::move(text)));
}

// A null `input` stands for a file still to be opened by name; console and memory inputs arrive
// already open.
void ScriptReader::Push(const std::string& name, std::unique_ptr<ScriptInput> input) {
  // The current input counts beside the saved ones: with 63 saved, 63 + 1 reaches 64 and the next
  // one is refused. An empty ScriptName means that nothing has been opened yet.
  if (!ScriptName.empty() && FileStack.Count() + 1 >= kMaxOpenInputs) {
    throw Error("Cannot open script \"" + name + "\": " + std::to_string(kMaxOpenInputs) +
                " scripts are open already (does a script include itself?)");
  }
  // Opened before anything changes, so that a failure leaves the current input as it was.
  if (!input) input = OpenFileInput(name);
  if (!ScriptName.empty()) {
    auto info = std::make_unique<TFileInfo>();
    info->Input = std::move(input_);
    info->ScriptName = ScriptName;
    info->PreScanned = PreScanned;
    FileStack.Push(std::move(info));
  }
  ScriptName = name;
  // A new input is read directly even when the script including it was pre-scanned; that script's
  // flag waits in its TFileInfo.
  PreScanned = false;
  input_ = std::move(input);
  options_[optInputIsConsole] = input_->IsConsole();
}

// Drops a file or text input but leaves a console one in place. The include stack is not touched.
void ScriptReader::CloseScript() {
  if (!options_[optInputIsConsole]) input_.reset();
  ScriptName = "Con";
  options_[optInputIsConsole] = true;
}

bool ScriptReader::InputAtEnd() {
  // PreScan has used up and closed the input by now, so the index into Statements decides, not
  // input_.
  if (PreScanned) return StatementIndex >= Statements.size();
  return !input_ || input_->AtEnd();
}

bool ScriptReader::ScriptFinished() {
  // Loops because the resumed input may be at its end too, as when an include was the last
  // statement of its script.
  for (;;) {
    if (!InputAtEnd()) return false;
    if (input_ && !input_->IsConsole()) input_.reset();
    if (FileStack.Empty()) return true;
    std::unique_ptr<TFileInfo> info = FileStack.Pop();
    if (options_[optEcho]) log_.WriteLog("Back to: " + info->ScriptName);
    ScriptName = info->ScriptName;
    if (IsConsoleName(ScriptName)) {
      options_[optInputIsConsole] = true;
      input_ = OpenConsoleInput();
    } else {
      options_[optInputIsConsole] = false;
      input_ = std::move(info->Input);
    }
    // Restored last, for the next InputAtEnd: a pre-scanned script comes back with a null input_
    // and goes on at StatementIndex.
    PreScanned = info->PreScanned;
  }
}

// Collects the statements with their macros still unexpanded; FetchStatement substitutes them
// later, when earlier statements have had their chance to define them. PreScanned is set only
// after the loop, since InputAtEnd must look at the input while it is being read.
void ScriptReader::PreScan() {
  Statements.clear();
  StatementFirstLines.clear();
  StatementIndex = 0;
  while (!ScriptFinished()) {
    std::string statement = ReadStatement();
    if (Trim(statement).empty()) continue;
    Statements.push_back(std::move(statement));
    StatementFirstLines.push_back(StatementLineNumbers.empty() ? 0 : StatementLineNumbers.front());
  }
  PreScanned = true;
}

// Lines count from 0 and characters from 1. The hidden stretches are positions in the old
// StatementLines and would cover the wrong text in new ones.
void ScriptReader::ResetPosition() {
  CurLine = 0;
  CurChar = 1;
  hidden_.clear();
}

std::string ScriptReader::ReadStatement() {
  StatementLines.clear();
  StatementLineNumbers.clear();
  ResetPosition();
  terminated_ = false;
  ignored_.reset();
  bool quoted = false;
  std::string line;
  std::string rest;
  while (input_ && input_->ReadLine(line)) {
    // The comment goes first, so that a ";" inside it does not end the statement. CutComment gets
    // `quoted` by value; CutTerminator then moves the real state on over what is left.
    CutComment(line, quoted);
    terminated_ = CutTerminator(line, quoted, rest);
    if (terminated_) {
      const size_t first = rest.find_first_not_of(" \t");
      if (first != std::string::npos) {
        const size_t last = rest.find_last_not_of(" \t");
        // `line` now ends before the ";", so the ";" is at size + 1 and `rest` starts at size + 2.
        // For "Commit1; x" that is 7 + 2 + 1 = 10, the column of the x.
        ignored_ = IgnoredText{input_->LineNumber(), static_cast<int>(line.size() + 2 + first),
                               rest.substr(first, last - first + 1)};
      }
    }
    // Lines left empty, such as those holding only a comment, are dropped from both vectors
    // together, so that their entries keep matching.
    if (!line.empty()) {
      StatementLines.push_back(std::move(line));
      StatementLineNumbers.push_back(input_->LineNumber());
    }
    // The last statement of an input may lack its ";": it is returned all the same, with
    // terminated_ false.
    if (terminated_ || InputAtEnd()) break;
  }
  return StatementText();
}

std::string ScriptReader::FetchStatement() {
  std::string text;
  if (PreScanned) {
    StatementLines.clear();
    StatementLineNumbers.clear();
    ignored_.reset();
    ResetPosition();
    if (StatementIndex < Statements.size()) {
      text = Statements[StatementIndex];
      StatementLines = SplitLines(text);
      ++StatementIndex;
    }
  } else {
    text = ReadStatement();
  }
  // New text needs new lines and a fresh position. StatementLineNumbers stays as read, so it can
  // be shorter than StatementLines when a macro value holds line breaks.
  if (!text.empty() && Macros.Substitute(text)) {
    StatementLines = SplitLines(text);
    ResetPosition();
  }
  return text;
}

int ScriptReader::StatementFirstLine() const {
  if (!StatementLineNumbers.empty()) return StatementLineNumbers.front();
  // FetchStatement has already moved StatementIndex on, so the current statement is the entry
  // before it.
  if (PreScanned && StatementIndex > 0 && StatementIndex <= StatementFirstLines.size())
    return StatementFirstLines[StatementIndex - 1];
  return 0;
}

std::string ScriptReader::StatementText() const {
  size_t size = 0;
  for (const std::string& line : StatementLines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : StatementLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The stretch ends at the present reading position, so call this right after ReadToken, before
// anything moves on. For a quoted token it takes in both quotes.
void ScriptReader::HideLastToken(std::string replacement) {
  hidden_.push_back({TokenLine, TokenChar, CurLine, CurChar, std::move(replacement)});
}

std::string ScriptReader::EchoText() const {
  if (hidden_.empty()) return StatementText();
  std::vector<std::string> lines = StatementLines;
  // Turns a position counted from 1 into an index, held within the line: in a line of 16
  // characters, 15 gives 14 and the end position 17 gives 16.
  const auto column = [](const std::string& line, int pos) {
    return std::min(line.size(), static_cast<size_t>(std::max(pos, 1) - 1));
  };
  // From the last to the first, so that a replacement never shifts a stretch still to come.
  for (auto it = hidden_.rbegin(); it != hidden_.rend(); ++it) {
    const auto first = static_cast<size_t>(it->firstLine);
    // With no lines at all, size() - 1 wraps to a huge value; the check of `first` below catches
    // that case.
    const auto end = std::min(static_cast<size_t>(it->endLine), lines.size() - 1);
    if (first >= lines.size() || end < first) continue;
    std::string& head = lines[first];
    const size_t from = column(head, it->firstChar);
    if (end == first) {
      head.replace(from, column(head, it->endChar) - from, it->replacement);
      continue;
    }
    const std::string tail = lines[end].substr(column(lines[end], it->endChar));
    head = head.substr(0, from) + it->replacement + tail;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                lines.begin() + static_cast<std::ptrdiff_t>(end) + 1);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void ScriptReader::SetStatement(std::string_view text) {
  StatementLines = SplitLines(text);
  StatementLineNumbers.clear();
  ResetPosition();
}

// A line that macro substitution left empty is read as one blank: the position may stand on
// it (CurChar 1 of an empty line), and only on the last line does that mean the end.
bool ScriptReader::AtEnd() const {
  if (StatementLines.empty()) return true;
  const size_t line = static_cast<size_t>(CurLine);
  if (line >= StatementLines.size()) return true;
  return line + 1 == StatementLines.size() &&
         static_cast<size_t>(CurChar) > StatementLines[line].size();
}

// Needs a position that is not AtEnd, since the line is indexed unchecked.
char ScriptReader::CurrentChar() const {
  const std::string& line = StatementLines[static_cast<size_t>(CurLine)];
  const size_t index = static_cast<size_t>(CurChar) - 1;
  return index < line.size() ? line[index] : ' ';
}

// Leaving the last character of a line lands directly on character 1 of the next one, so callers
// notice a line break only by comparing CurLine. On the last line CurChar goes to size + 1, which
// AtEnd takes for the end.
void ScriptReader::Advance() {
  const std::string& line = StatementLines[static_cast<size_t>(CurLine)];
  if (static_cast<size_t>(CurChar) >= line.size()) {
    if (static_cast<size_t>(CurLine) + 1 >= StatementLines.size()) {
      ++CurChar;  // the statement is used up
    } else {
      ++CurLine;
      CurChar = 1;
    }
  } else {
    ++CurChar;
  }
}

bool ScriptReader::ReadToken(std::string& token) {
  token.clear();
  while (!AtEnd() && (CurrentChar() == ' ' || CurrentChar() == '\t')) Advance();
  if (StatementLines.empty()) return false;
  // Set even when no token follows, so that an error about a missing token points to the end of
  // the statement.
  TokenLine = CurLine;
  TokenChar = CurChar;

  // A quoted token may be empty and still returns true; without quotes an empty token means that
  // nothing was left.
  if (!AtEnd() && CurrentChar() == '"') {
    Advance();
    while (!AtEnd() && CurrentChar() != '"') {
      token += CurrentChar();
      const int line = CurLine;
      Advance();
      // A line break inside quotes becomes a blank: "ab on one line and cd" on the next give ab
      // cd.
      if (CurLine != line) token += ' ';
    }
    if (AtEnd()) {
      throw Error("Line: " + std::to_string(CurLine + 1) + ",Char: " + std::to_string(CurChar) +
                  " - Expected '\"'");
    }
    Advance();
    return true;
  }

  const int line = CurLine;
  // Without the line check, the last word of one line and the first of the next would run
  // together.
  while (!AtEnd() && CurLine == line && CurrentChar() != ' ') {
    token += CurrentChar();
    Advance();
  }
  return !token.empty();
}

}  // namespace tarlic
