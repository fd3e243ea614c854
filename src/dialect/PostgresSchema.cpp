/*
 * Hands out one shared PostgreSQL table schema, built from the Postgres dialect on first use.
 */
#include "dialect/TableSchema.h"

namespace tarlic {

namespace {

class PostgresTableSchema final : public TableSchema {
 public:
  PostgresTableSchema() : TableSchema(PostgresDialect()) {}
};

}  // namespace

const TableSchema& PostgresSchema() {
  static const PostgresTableSchema schema;
  return schema;
}

}  // namespace tarlic
