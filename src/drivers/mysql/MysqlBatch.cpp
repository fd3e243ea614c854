#include "drivers/mysql/MysqlBatch.h"

#include "drivers/mysql/MysqlStatement.h"

namespace tarlic::driver::mysql {

void ExecuteMysqlBatch(MysqlStatement& statement, const ParamRows& rows,
                       std::vector<BatchOutcome>& outcomes) {
  statement.Statement::executeBatch(rows, outcomes);
}

}  // namespace tarlic::driver::mysql
