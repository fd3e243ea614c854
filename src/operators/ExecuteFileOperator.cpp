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

// A file's statements for a slot, cut whole by the rules of its server before any runs: a
// file that cannot be read to its end runs nothing.
struct SqlFile {
  SqlFile(TMoveUnit& unit, const std::string& name) : path(ScriptRelativePath(name)) {
    const std::string text = ReadSqlFile(path);
    try {
      statements = SplitSqlScript(text, DialectOf(unit).ScriptRules());
    } catch (const SqlScriptError& e) {
      throw Error(Where(path, e.line()) + e.what());
    }
  }
  std::string path;
  std::vector<ScriptStatement> statements;
};

std::string ReadFileName() {
  std::string name = ReadRequired("file name");
  ExpectEnd();
  return name;
}

}  // namespace

void TOpExecuteFile::Parse(int32_t connection) {
  Connection = connection;
  FileName = ReadFileName();
}

void TOpExecuteFile::Execute() {
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  const SqlFile file(unit, FileName);
  ExecuteEach(unit, file.statements, [&file](const ScriptStatement& statement) {
    return Where(file.path, statement.line);
  });
}

void TOpSelectFile::Parse(int32_t connection) {
  Connection = connection;
  FileName = ReadFileName();
}

void TOpSelectFile::Execute() {
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  const SqlFile file(unit, FileName);
  if (file.statements.empty()) throw Error(file.path + ": the file holds no query");
  if (file.statements.size() > 1)
    throw Error(Where(file.path, file.statements[1].line) +
                "SelectFile takes a file of one query, and another statement begins here");
  const ScriptStatement& query = file.statements.front();
  try {
    unit.SetSelect(query.text);
  } catch (...) {
    RethrowWithPrefix(Where(file.path, query.line));
  }
}

}  // namespace tarlic
