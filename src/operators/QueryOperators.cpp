// Select, Execute and Test.
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"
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

void TOpSQL::Execute() {
  const int64_t rows = DataModule().GetMoveUnit(Connection).ExecSQL(SQL);
  if (ResultOn()) {
    WriteLog("SQL executed successfully");
    WriteLog("Rows Affected " + std::to_string(rows));
  }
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
