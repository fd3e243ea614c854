/*
 * Runs the statements of a script one after another on one slot and gives errors a text that says
 * where they arose. ExecuteEach hands a failure to RethrowWithPrefix, which never returns, so the
 * result lines are logged only for a statement that succeeded.
 */
#include "operators/StatementRun.h"

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "slots/DataModule.h"

namespace tarlic {

void LogExecuted(int64_t rows) {
  if (!ResultOn()) return;
  WriteLog("SQL executed successfully");
  WriteLog("Rows Affected " + std::to_string(rows));
}

void ExecuteEach(TMoveUnit& unit, const std::vector<ScriptStatement>& statements,
                 const std::function<std::string(const ScriptStatement&)>& where) {
  for (const ScriptStatement& statement : statements) {
    ThrowIfInterrupted();
    int64_t rows = 0;
    try {
      rows = unit.ExecSQL(statement.text);
    } catch (...) {
      RethrowWithPrefix(where(statement));
    }
    LogExecuted(rows);
  }
}

void RethrowWithPrefix(std::string_view prefix) {
  const std::string p(prefix);
  try {
    // Needs an exception in handling: call this only from within a catch block, as a bare throw
    // elsewhere ends the program. One that matches no handler below leaves unchanged, without the
    // prefix.
    throw;
  } catch (const Interrupted&) {
    throw;
  } catch (const ConnectionLost& e) {
    throw ConnectionLost(p + e.what(), e.sqlState(), e.code());
  } catch (const DatabaseError& e) {
    throw DatabaseError(p + e.what(), e.sqlState(), e.code(), e.scope());
  } catch (const ConversionError& e) {
    throw ConversionError(p + e.what());
  } catch (const std::exception& e) {
    throw Error(p + e.what());
  }
}

}  // namespace tarlic
