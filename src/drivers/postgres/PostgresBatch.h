// The batched execute of a PostgreSQL statement. A plain insert appends through binary
// COPY, in runs; a run that PostgreSQL refuses is undone and replayed so that only the rows
// it refuses fail. The mover's keyed update runs a batch as one set-based statement where
// that gives what the rows one by one give (PostgresSetUpdate.h). Every other statement, and
// every batch that statement cannot take, goes through libpq's pipeline: the rows go out
// without waiting for each answer and every row's answer is still read. Inside an explicit
// transaction a savepoint guards each run, so a refused row never aborts the transaction.
// A batch that stops at its first refusal replays a refused run only up to the refused row,
// which then ends the batch: the same runs, pipeline and set-based update serve it.
#pragma once

#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/postgres/PostgresCopy.h"
#include "drivers/postgres/PostgresSetUpdate.h"

namespace tarlic::driver::postgres {

class PostgresStatement;

// Rows of one COPY run at most, and so the rows per batch of appends that suit a
// PostgreSQL connection: a run streams into one COPY, so the fewer runs, the less the server
// waits between them.
constexpr size_t kCopyRunRows = 16384;

// What the batched execute learns about a prepared statement, once per preparation.
struct BatchPlan {
  std::string preparedName;  // the preparation this plan was made for
  std::string copyCommand;   // how its rows are appended; empty: through the pipeline
  bool countCopies = false;  // a trigger may keep rows out: a COPY's count is checked
  size_t copyRunRows = 0;    // rows of the next COPY run: fewer after refusals; 0: the most
  SetUpdatePlan setUpdate;   // how a keyed update's batch runs as one statement

  // Buffers reused from batch to batch, so that a running move allocates nothing.
  CopyRows copyRows;
  std::string copySql;
  std::vector<char> sent;
  std::vector<char> done;
};

// Runs `statement` (prepared, returning no rows) once per row of `rows` with the outcomes
// of Statement::executeBatch.
void ExecutePostgresBatch(PostgresStatement& statement, const ParamRows& rows,
                          std::vector<BatchOutcome>& outcomes);

}  // namespace tarlic::driver::postgres
