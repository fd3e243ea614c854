// Names on PostgreSQL: how a name written in a script finds its object in the catalogue, and
// how they go into string constants. Into SQL text the catalogue's names go through the
// dialect's QuoteName.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic::pg {

// One part of a dotted name. `read` is the part as the server reads it: an unquoted part
// folded to lower case (ASCII letters, as the server folds identifiers), a quoted one as it
// stands; `written` is the text as the script gave it, without quotes.
struct NamePart {
  std::string read;
  std::string written;
};

// Splits "schema.table" at the dots outside double quotes; "" inside quotes is one quote.
std::vector<NamePart> SplitName(std::string_view name);

// A string constant that means the same whatever standard_conforming_strings says: the
// plain SQL constant (SqlStringLiteral), which reads alike under both settings unless it
// holds a backslash; a text with one goes as an E'' constant, which reads backslashes as
// escapes under every setting.
std::string Literal(std::string_view text);

// The condition that a catalogue column names the part: the same letters in any case.
std::string MatchCondition(std::string_view column, const NamePart& part);

// Sort keys that put the best match first: the name as the server reads it, then the name
// exactly as written, then any other case.
std::string MatchOrder(std::string_view column, const NamePart& part);

// The query giving the oid of the relation that `name` ("table" or "schema.table") names
// among the relation kinds `relkinds` (for instance "'r','p'"), or no row. A name without a
// schema is looked for in the current schema. Several objects differing only in case: the
// one the server itself would take for the name unquoted, then the one spelled exactly as
// written. Empty for a name of more than two parts or an empty one.
std::string RelationOidSql(std::string_view name, std::string_view relkinds);

// The name the server gives an index or constraint of `table` on `columns` when none is
// written: "table_col1_col2_label" ("table_label" without columns), the table and column
// parts shortened alike, at whole UTF-8 characters, until it fits the server's 63 bytes.
std::string ObjectName(std::string_view table, const std::vector<std::string>& columns,
                       std::string_view label);

}  // namespace tarlic::pg
