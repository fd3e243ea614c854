// Names on MySQL and MariaDB: how a name written in a script finds its object in
// information_schema, and how the catalogue's names go back into SQL. A name reaches SQL only
// as a back-quoted identifier or inside a string constant, never as raw text.
//
// The server keeps names in the case they were created in and, on most systems, tells
// tables and databases apart by case, while scripts upper-case some names (the trigger
// operators) and write others as they like: a name is looked for without regard to case, the
// object spelled exactly as written winning over the others.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic::my {

// Splits "schema.table" at the dots outside back quotes or double quotes; a doubled quote
// inside quotes is one quote. The parts come without their quotes.
std::vector<std::string> SplitName(std::string_view name);

// The identifier between back quotes, back quotes inside doubled.
std::string QuoteIdent(std::string_view name);

// `name` as a script would write it so that SplitName gives it back as one part: as it is
// when it needs no quotes, else back-quoted.
std::string ScriptName(std::string_view name);

// A string constant that reads the same under every sql_mode (with or without
// NO_BACKSLASH_ESCAPES or ANSI_QUOTES): plain text between single quotes when it holds
// nothing those modes read differently, else a hexadecimal utf8mb4 constant.
std::string Literal(std::string_view text);
// The same for a value written into a column's definition (an enumeration's label, a
// default): the hexadecimal form without a character set, which the column reads in its own.
std::string ColumnLiteral(std::string_view text);

// The table-like object a name names, as information_schema.TABLES finds it among the
// table types `types` (for instance "'BASE TABLE'"): a query giving its TABLE_SCHEMA and
// TABLE_NAME in one row, or no row. A name without a schema is looked for in the current
// database. Empty for a name of more than two parts or an empty one.
std::string RelationSql(std::string_view name, std::string_view types);

// The table types that hold rows a move can write.
inline constexpr const char* kTableTypes = "'BASE TABLE','SYSTEM VERSIONED'";

}  // namespace tarlic::my
