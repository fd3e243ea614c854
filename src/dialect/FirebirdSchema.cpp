#include "dialect/TableSchema.h"

namespace tarlic {

namespace {

class FirebirdTableSchema final : public TableSchema {
 public:
  FirebirdTableSchema() : TableSchema(FirebirdDialect()) {}
};

}  // namespace

const TableSchema& FirebirdSchema() {
  static const FirebirdTableSchema schema;
  return schema;
}

}  // namespace tarlic
