// Column defaults as SQLite's catalogue gives them (the text written in CREATE TABLE) and as
// a created column takes them.
#pragma once

#include <string>

#include "dialect/TableDefinition.h"

namespace tarlic {

// The default whose text pragma table_info gives: numbers, texts and the current date and
// time as their kinds, anything else as an expression with its text.
ColumnDefault ReadSqliteDefault(const std::string& written);

// The text after DEFAULT for a column of `type`; false where it takes none as written.
bool SqliteDefaultSQL(const ColumnType& type, const ColumnDefault& value, std::string& sql);

}  // namespace tarlic
