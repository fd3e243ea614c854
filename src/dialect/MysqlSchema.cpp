#include "dialect/TableSchema.h"

namespace tarlic {

namespace {

class MysqlTableSchema final : public TableSchema {
 public:
  MysqlTableSchema() : TableSchema(MysqlDialect()) {}
};

}  // namespace

const TableSchema& MysqlSchema() {
  static const MysqlTableSchema schema;
  return schema;
}

}  // namespace tarlic
