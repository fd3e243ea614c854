// How MySQL's and MariaDB's description of a column in information_schema.COLUMNS reads in
// terms no server owns: its type as a kind with the lengths, precisions and fractions that
// bound its values, and its default as a constant, the current date or time, or an
// expression.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialect/TableDefinition.h"

namespace tarlic::my {

// One row of information_schema.COLUMNS.
struct CatalogColumn {
  std::string name;
  std::string dataType;
  std::string columnType;
  bool nullable = true;
  std::optional<std::string> defaultText;
  std::string extra;
  int64_t charLength = 0;
  int64_t precision = 0;
  int64_t scale = 0;
  int64_t fraction = 0;
  std::string generation;
};

// The column's type; `jsonChecked` where a check constraint holds a longtext to json_valid(),
// which is how MariaDB keeps a json column.
ColumnType TypeOfColumn(const CatalogColumn& column, bool jsonChecked);

// The column's default, as MariaDB (`mariadb`) or MySQL writes it.
ColumnDefault DefaultOfColumn(const CatalogColumn& column, const ColumnType& type, bool mariadb);

// Whether `text` is a number as SQL writes one ("-1.5", "2e10").
bool IsNumberText(std::string_view text);

}  // namespace tarlic::my
