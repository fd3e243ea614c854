// Pieces of text that the table definitions of more than one server are read from or written
// with: constant defaults as catalogues keep them, the names a created copy gives its
// constraints and indexes, and lengths counted the way UTF-16 servers count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/NameRules.h"
#include "dialect/TableDefinition.h"

namespace tarlic {

class TField;

// A catalogue column's whole number; `ifNull` where it is null.
int64_t IntegerOr(const TField& field, int64_t ifNull);

// `text` without the blanks around it and without the parentheses that enclose all of it
// ("((0))" -> "0"), as MS SQL Server wraps the defaults it keeps.
std::string_view Unparenthesized(std::string_view text);

// A constant default as a catalogue keeps its text: a number ("-1.5", "1e3") as a Number, a
// quoted text ('it''s', N'…') as a Text with its quotes taken off; none for anything else.
std::optional<ColumnDefault> ConstantDefault(std::string_view text);

// `text` as an SQL string literal that a server reading Unicode literals as N'…' keeps whole.
std::string UnicodeLiteral(std::string_view text);

// UTF-16 code units of a UTF-8 text: what nvarchar(n) / NVARCHAR2(n) count; a character
// beyond the Basic Multilingual Plane takes two.
int64_t Utf16Units(std::string_view utf8);

// UTF-16 code units of the longest label of an enumeration; at least 1.
int64_t LongestLabelUnits(const ColumnType& type);

// The note of a type created as its text form, `sql`: "tsvector created as its text form,
// NCLOB".
std::string TextFormNote(const ColumnType& type, std::string_view sql);

// The digits of a second a time or timestamp keeps on a server that keeps at most `most`:
// where that is fewer than the type's, `note` says so.
int KeptFraction(const ColumnType& type, int most, std::string& note);

// Decimal digits of the widest magnitude an integer of `bits` bits holds (255 -> 3 for an
// unsigned 8-bit, 128 -> 3 for a signed one).
int IntegerDigits(int bits, bool isUnsigned);

// The name a constraint or index of the created copy of `table` gets on a server that wants
// such names unique in the whole schema (`perSchema`) or only per table. The source's name is
// kept where it can be: always per table; per schema unless it is one of the names servers
// give in each table alike: a key named for its first column, as MySQL names them ("email"),
// gets the table's name before it, "ORDERS_email" (a name that holds the table's, as
// "orders_pkey" does, is kept). Without a name, or with MySQL's PRIMARY, `kind` ("PK", "UQ",
// "IX", "FK"), the table and the columns (but for a primary key): "UQ_ORDERS_CODE_REGION",
// "PK_ORDERS". A name longer than `maxBytes` is cut at a character and ends in eight hex
// digits of a hash of the whole, so that it stays the same run after run and two long names
// that differ only at their ends stay apart.
std::string ObjectName(const std::string& table, const std::string& sourceName,
                       std::string_view kind, const std::vector<std::string>& columns,
                       bool perSchema, size_t maxBytes);

// The names as a created object's columns take them (CreatedName), joined by ", ".
std::string CreatedNameList(const NameRules& rules, const std::vector<std::string>& names);

}  // namespace tarlic
