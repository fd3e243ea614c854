#include "dialect/TableSchema.h"

namespace tarlic {

namespace {

class SqliteTableSchema final : public TableSchema {
 public:
  SqliteTableSchema() : TableSchema(SqliteDialect()) {}
};

}  // namespace

const TableSchema& SqliteSchema() {
  static const SqliteTableSchema schema;
  return schema;
}

}  // namespace tarlic
