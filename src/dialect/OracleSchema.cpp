#include "dialect/TableSchema.h"

namespace tarlic {

namespace {

class OracleTableSchema final : public TableSchema {
 public:
  OracleTableSchema() : TableSchema(OracleDialect()) {}
};

}  // namespace

const TableSchema& OracleSchema() {
  static const OracleTableSchema schema;
  return schema;
}

}  // namespace tarlic
