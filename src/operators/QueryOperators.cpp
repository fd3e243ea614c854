// Select, Execute and Test.
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/dmDB.h"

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

void TOpTest::Execute() {
  DataModule().GetMoveUnit(Connection);
  RaiseNotAvailable("Test", Connection);
}

}  // namespace tarlic
