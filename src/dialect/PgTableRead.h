// A table's definition as PostgreSQL's catalogue holds it: the reading side of
// PostgresSchema, which the catalogue statements of PostgresSchemaRead.cpp serve.
#pragma once

#include <string_view>

#include "dialect/Dialect.h"
#include "dialect/TableDefinition.h"

namespace tarlic::pg {

// The definition of `table` (schema and name as the catalogue keeps them; an empty schema is
// the current one). Raises an error naming the table when there is no such table.
TableDefinition ReadTableDefinition(CatalogSession& session, const CatalogTable& table);

// Whether `text` is a number as a default holds it: "[+-]digits[.digits][e[+-]digits]".
bool IsNumberLiteral(std::string_view text);

}  // namespace tarlic::pg
