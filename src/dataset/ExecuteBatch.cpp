// The plain loop every driver starts with for a batched execute.
#include "dataset/Driver.h"

namespace tarlic::driver {

namespace {

// Leaves rowsAffected alone: the outcome is freshly made and execute threw before assigning it, so
// it is still 0.
void Record(BatchOutcome& outcome, std::exception_ptr error, FailureScope scope,
            const char* message, std::string_view sqlState) {
  outcome.error = std::move(error);
  outcome.scope = scope;
  outcome.message = message;
  outcome.sqlState.assign(sqlState.data(), sqlState.size());
}

}  // namespace

void BatchOutcome::succeed(int64_t rows) {
  rowsAffected = rows;
  error = nullptr;
  scope = FailureScope::Row;
  message.clear();
  sqlState.clear();
}

void BatchOutcome::fail(std::exception_ptr failure) {
  rowsAffected = 0;
  error = std::move(failure);
  try {
    // Rethrowing recovers the stored exception's type, so the pointer must not be null. The
    // DatabaseError handler comes first because the std::exception one would also match and lose
    // the scope and SQLSTATE.
    std::rethrow_exception(error);
  } catch (const DatabaseError& e) {
    scope = e.scope();
    message = e.what();
    sqlState = e.sqlState();
  } catch (const std::exception& e) {
    scope = FailureScope::Row;
    message = e.what();
    sqlState.clear();
  }
}

void Statement::executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) {
  outcomes.clear();  // cleared, not shrunk: its storage serves the next batch
  if (!columns().empty()) throw Error("A batched execute needs a statement that returns no rows");
  const size_t count = rows.count();
  for (size_t i = 0; i < count; ++i) {
    // The outcome is added before the row runs, so a refused row has one too. With five rows,
    // stopAtRefusal set and the third refused, three outcomes remain and the last holds the error.
    BatchOutcome& outcome = outcomes.emplace_back();
    try {
      outcome.rowsAffected = execute(rows.row(i));
    } catch (const DatabaseError& e) {
      Record(outcome, std::current_exception(), e.scope(), e.what(), e.sqlState());
      if (!e.rowOnly() || rows.stopAtRefusal) return;
    } catch (const ConversionError& e) {
      Record(outcome, std::current_exception(), FailureScope::Row, e.what(), {});
      if (rows.stopAtRefusal) return;
    }
  }
}

}  // namespace tarlic::driver
