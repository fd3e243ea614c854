#include "dialect/TableSchema.h"

namespace tarlic {

namespace {

class MssqlTableSchema final : public TableSchema {
 public:
  MssqlTableSchema() : TableSchema(MssqlDialect()) {}
};

}  // namespace

const TableSchema& MssqlSchema() {
  static const MssqlTableSchema schema;
  return schema;
}

}  // namespace tarlic
