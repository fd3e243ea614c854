// What a column's declared type in SQLite says of the values it holds, as a ColumnType.
// SQLite keeps any declared text and derives only a storage affinity from it; the name
// says more (VARCHAR(20), DECIMAL(10,2), DATE, UUID), and a copy elsewhere should get the
// type the table's author meant, so the name is read as far as it goes and the affinity
// decides the rest.
#pragma once

#include <string_view>

#include "dialect/TableDefinition.h"

namespace tarlic {

ColumnType SqliteColumnType(std::string_view declared);

}  // namespace tarlic
