/*
 * Drives the session's reader by hand: the text is set, its first token looked up as a keyword,
 * and the operator created, which reads its own arguments. ParseFailure opens a session for
 * itself; RunStatement uses the caller's, so successive statements share state.
 */
#include "StatementParser.h"

#include "ScratchDir.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptReader.h"

namespace tarlic::test {

std::unique_ptr<TOperator> ParseStatement(const std::string& statement) {
  ScriptReader& reader = *CurrentSession().Reader;
  reader.SetStatement(statement);
  std::string keyword;
  reader.ReadToken(keyword);
  const int number = FindKeyword(keyword);
  if (number < 0) throw Error("no keyword: " + keyword);
  return CreateOperatorByNumber(number);
}

std::string ParseFailure(const std::string& statement) {
  SessionScope scope;
  try {
    ParseStatement(statement);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "parsed";
}

std::string RunStatement(const std::string& statement) {
  try {
    ParseStatement(statement)->Execute();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string LogOf(const std::function<void()>& action) {
  ScratchDir dir;
  const std::string path = dir.File("log.txt");
  OpenLog(path);
  action();
  // The log leaves the file before the file is read back.
  OpenLog("Con");
  return ReadFileBytes(path);
}

}  // namespace tarlic::test
