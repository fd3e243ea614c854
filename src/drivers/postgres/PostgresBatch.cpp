#include "drivers/postgres/PostgresBatch.h"

#include "drivers/postgres/PostgresStatement.h"

namespace tarlic::driver::postgres {

void ExecutePostgresBatch(PostgresStatement& statement, const ParamRows& rows,
                          std::vector<BatchOutcome>& outcomes) {
  // One row at a time, each under its own savepoint inside a transaction.
  statement.Statement::executeBatch(rows, outcomes);
}

}  // namespace tarlic::driver::postgres
