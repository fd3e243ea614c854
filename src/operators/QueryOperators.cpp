// Select, Execute and Test.
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "operators/StatementRun.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"
#include "util/Messages.h"

namespace tarlic {

void TOpSelect::Parse(int32_t connection) {
  Connection = connection;
  SQL = ReadRequired("text of SQL-Query");
  ExpectEnd();
}

void TOpSelect::Execute() {
  DataModule().GetMoveUnit(Connection).SetSelect(SQL);
}

void TOpSQL::Parse(int32_t connection) {
  Connection = connection;
  SQL = ReadRequired("text of SQL-Query");
  ExpectEnd();
}

namespace {

// The statements of an Execute text; none when it cannot be cut (a quote left open), which
// the server is left to report.
std::vector<ScriptStatement> StatementsOf(const std::string& sql, const SqlScriptRules& rules) {
  try {
    return SplitSqlScript(sql, rules);
  } catch (const SqlScriptError&) {
    return {};
  }
}

}  // namespace

void TOpSQL::Execute() {
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  const SqlScriptRules& rules = DialectOf(unit).ScriptRules();
  // A text of one statement goes to the server exactly as written, as it always has.
  if (rules.severalPerExecute) {
    const std::vector<ScriptStatement> statements = StatementsOf(SQL, rules);
    if (statements.size() > 1) {
      const std::string count = std::to_string(statements.size());
      size_t index = 0;
      ExecuteEach(unit, statements, [&](const ScriptStatement& statement) {
        return "Statement " + std::to_string(++index) + " of " + count + " (line " +
               std::to_string(statement.line) + "): ";
      });
      return;
    }
  }
  int64_t rows = 0;
  try {
    rows = unit.ExecSQL(SQL);
  } catch (...) {
    // The server's own words for several statements ("cannot insert multiple commands into
    // a prepared statement", a syntax error at the second) do not say what to do instead.
    const size_t count = rules.severalPerExecute ? 0 : StatementsOf(SQL, rules).size();
    if (count > 1) {
      const std::string n = std::to_string(Connection);
      RethrowWithPrefix("Execute" + n + " takes one statement on this server, and the text holds " +
                        std::to_string(count) + "; ExecuteFile" + n +
                        " runs a file of statements one by one\r\n");
    }
    throw;
  }
  LogExecuted(rows);
}

void TOpTest::Parse(int32_t connection) {
  Connection = connection;
  SQL = ReadRequired("text of SQL-Query");
  TestExpression = ReadRequired("test expression");
  ErrorString = ReadRequired("error string");
  ExpectEnd();
}

namespace {

// A result of one column and at most one row passes when its value, read as an integer, is
// not 0 (no row and null read as 0); any other result passes when it has a row.
bool TestPasses(TDataSet& result) {
  if (result.FieldCount() != 1) return !result.Eof();
  if (result.Eof()) return false;
  // The row buffer is refilled by Next, and a value need not be read when a second row
  // makes the test a row-count test.
  const Value first = result.Fields(0).AsVariant();
  result.Next();
  if (!result.Eof()) return true;
  return !first.isNull() && first.asInt() != 0;
}

}  // namespace

void TOpTest::Execute() {
  try {
    TDataSet* result = nullptr;
    if (!DataModule().GetMoveUnit(Connection).OpenQuery(SQL, result))
      throw Error(messages::kCannotRunQuery);
    // A cursor left open keeps the tested tables in use (Firebird refuses DDL on them, SQLite
    // locks them), and nothing reads the result after the test.
    bool passes = false;
    try {
      passes = TestExpression.empty() && TestPasses(*result);
    } catch (...) {
      result->Close();
      throw;
    }
    result->Close();
    if (!TestExpression.empty()) throw Error(messages::kExpressionsNotSupported);
    if (!passes) throw Error(ErrorString);
  } catch (const std::exception& e) {
    // The script's error string always comes first, so the log says which precondition
    // failed even when the cause was a server error.
    if (e.what() != ErrorString) throw Error(ErrorString + "\r\n" + e.what());
    throw;
  }
}

}  // namespace tarlic
