// The batched execute of a MySQL statement. A plain insert of one row of values into an
// InnoDB table sends its rows at once through MariaDB's array binding, inside a savepoint
// (or a transaction of its own when none is open): should the server refuse any row, the
// whole batch is undone and replayed row by row, so that only the rows the server refuses
// fail and every other row is written exactly once. A batch that stops at its first refusal
// is replayed up to that row and no further: the server names no row when it refuses an
// array, so the replay is what finds it, and costs no more than the full replay would; a
// batch without a refusal goes through its array as fast as any other. A batch whose values
// all read back exactly from their text goes as a LOAD DATA instead (MysqlLoad.h), undone
// and replayed the same way when the server refuses or warns about any row. Every other
// statement, a server without array binding, and a batch whose columns change their value
// type or hold a value its column would cut, run row by row.
#pragma once

#include <mysql.h>

#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/mysql/MysqlLoad.h"

namespace tarlic::driver::mysql {

class MysqlStatement;

// The array of one parameter's values, reused from batch to batch.
struct BatchColumn {
  enum_field_types type = MYSQL_TYPE_NULL;
  std::vector<char> indicators;
  std::vector<int64_t> integers;
  std::vector<double> reals;
  std::vector<const char*> pointers;
  std::vector<unsigned long> lengths;
  std::vector<char> digits;  // texts of decimals, dates and times, 48 bytes each
};

// What the batched execute learns about a prepared statement, once per preparation.
struct BatchPlan {
  bool decided = false;
  bool arrays = false;  // its batches go through array binding
  LoadPlan load;        // ... or, where their values allow, through LOAD DATA
  std::vector<BatchColumn> columns;
  std::vector<MYSQL_BIND> binds;
  std::vector<BatchOutcome> part;  // the outcomes of one array of a larger batch
};

// Runs `statement` (prepared, returning no rows) once per row of `rows` with the outcomes
// of Statement::executeBatch.
void ExecuteMysqlBatch(MysqlStatement& statement, const ParamRows& rows,
                       std::vector<BatchOutcome>& outcomes);

}  // namespace tarlic::driver::mysql
