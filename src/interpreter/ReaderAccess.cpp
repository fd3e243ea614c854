// The reader and the log of the current session, as the operators reach them.
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "interpreter/ScriptReader.h"
#include "util/MessageText.h"

namespace tarlic {

namespace {

ScriptReader& Reader() {
  return *CurrentSession().Reader;
}
LogWriter& Log() {
  return *CurrentSession().Log;
}

}  // namespace

bool ReadToken(std::string& token) {
  return Reader().ReadToken(token);
}
void HideLastTokenFromEcho(std::string replacement) {
  Reader().HideLastToken(std::move(replacement));
}
int CurLine() {
  return Reader().CurLine;
}
int CurChar() {
  return Reader().CurChar;
}
int TokenLine() {
  return Reader().TokenLine;
}
int TokenChar() {
  return Reader().TokenChar;
}
void OpenScript(const std::string& name) {
  Reader().OpenScript(name);
}
void AddMacro(const std::string& definition) {
  Reader().Macros.Add(definition);
}
std::string MacroValue(std::string_view name) {
  return Reader().MacroValue(name);
}
bool MacroDefined(std::string_view name) {
  return Reader().Macros.Defined(name);
}

void WriteLog(std::string_view text) {
  Log().WriteLog(text);
}
void OpenLog(const std::string& name) {
  Log().OpenLog(name);
}
void CloseLog() {
  Log().CloseLog();
}

void ShowError(std::string_view text) {
  // No code page conversion: the text is UTF-8 and so is the terminal.
  const std::string shown = ConsoleText(ValidUtf8(Log().Masked(text)));
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tarlic
