// The batched execute of a MySQL statement.
#pragma once

#include <vector>

#include "dataset/Driver.h"

namespace tarlic::driver::mysql {

class MysqlStatement;

// Runs `statement` (prepared, returning no rows) once per row of `rows` with the outcomes
// of Statement::executeBatch.
void ExecuteMysqlBatch(MysqlStatement& statement, const ParamRows& rows,
                       std::vector<BatchOutcome>& outcomes);

}  // namespace tarlic::driver::mysql
