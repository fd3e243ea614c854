// The batched execute of an ODBC statement through array binding: a run of rows goes to
// the driver in one execute (SQL_ATTR_PARAMSET_SIZE), column by column, and each row's
// status (SQL_ATTR_PARAM_STATUS_PTR) gives its outcome. Rows the driver did not run after
// a refused one (it stopped there) run in the next array. Only a plain insert goes as an
// array, since ODBC tells one count of rows affected for the whole array, and each row of
// an insert of values affects exactly one; every other statement, and every batch inside an
// explicit transaction, runs row by row. A batch that stops at its first refusal runs its
// arrays inside a transaction of its own (OdbcBatchTransaction.h), so that nothing after the
// refused row stays written whatever the driver did with the rest of its array.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/odbc/OdbcTypes.h"

namespace tarlic::driver::odbc {

class OdbcStatement;

// Buffers reused from batch to batch, so that a running move allocates nothing.
struct BatchBuffers {
  std::string preparedSql;              // the text the plan below was made for
  bool arrays = false;                  // the statement goes as arrays
  std::vector<ParamSlot> rowSlots;      // row after row, one slot per parameter
  std::vector<std::vector<char>> data;  // per parameter: the array of values
  std::vector<std::vector<SQLLEN>> lengths;
  std::vector<SQLUSMALLINT> status;
  std::vector<BatchOutcome> rest;  // of the rows that go row by row after arrays
};

// Runs `statement` (prepared, returning no rows) once per row of `rows` with the outcomes
// of Statement::executeBatch.
void ExecuteOdbcBatch(OdbcStatement& statement, const ParamRows& rows,
                      std::vector<BatchOutcome>& outcomes);

}  // namespace tarlic::driver::odbc
