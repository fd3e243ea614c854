// ExecuteFile and SelectFile: SQL kept in files of its own, as the server's own client runs
// them. A file says what a script's quoted argument cannot: double quotes, line breaks that
// end -- comments, bodies full of ";".
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataset/Errors.h"
#include "dialect/SqlScriptSplitter.h"
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptReader.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "operators/StatementRun.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// A script and the SQL files beside it travel together, so a relative name means the
// script's folder, wherever the run was started from. A script read from the console has
// no folder: the current one stands for it.
std::string ScriptRelativePath(const std::string& name) {
  const std::filesystem::path path(name);
  if (path.is_absolute()) return name;
  const std::string& script = CurrentSession().Reader->ScriptName;
  if (script.empty() || SameText(script, "Con")) return name;
  return (std::filesystem::path(script).parent_path() / path).string();
}

std::string ReadSqlFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw Error("File not found: " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": " + std::strerror(errno));
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw Error(path + ": " + std::strerror(errno));
  std::string text = content.str();
  // Editors of the systems these files come from begin them with a byte order mark.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

std::string Where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// The statements of the file, cut whole before any runs: a file that cannot be read to its
// end runs nothing.
std::vector<ScriptStatement> ReadStatements(const std::string& path, const SqlScriptRules& rules) {
  const std::string text = ReadSqlFile(path);
  try {
    return SplitSqlScript(text, rules);
  } catch (const SqlScriptError& e) {
    throw Error(Where(path, e.line()) + e.what());
  }
}

}  // namespace

void TOpExecuteFile::Parse(int32_t connection) {
  Connection = connection;
  FileName = ReadRequired("file name");
  ExpectEnd();
}

void TOpExecuteFile::Execute() {
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  const std::string path = ScriptRelativePath(FileName);
  const std::vector<ScriptStatement> statements =
      ReadStatements(path, DialectOf(unit).ScriptRules());
  ExecuteEach(unit, statements,
              [&path](const ScriptStatement& statement) { return Where(path, statement.line); });
}

void TOpSelectFile::Parse(int32_t connection) {
  Connection = connection;
  FileName = ReadRequired("file name");
  ExpectEnd();
}

void TOpSelectFile::Execute() {
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  const std::string path = ScriptRelativePath(FileName);
  const std::vector<ScriptStatement> statements =
      ReadStatements(path, DialectOf(unit).ScriptRules());
  if (statements.empty()) throw Error(path + ": the file holds no query");
  if (statements.size() > 1)
    throw Error(Where(path, statements[1].line) +
                "SelectFile takes a file of one query, and another statement begins here");
  try {
    unit.SetSelect(statements.front().text);
  } catch (...) {
    RethrowWithPrefix(Where(path, statements.front().line));
  }
}

}  // namespace tarlic
