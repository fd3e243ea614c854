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

// Decimal digits of the widest magnitude an integer of `bits` bits holds (255 -> 3 for an
// unsigned 8-bit, 128 -> 3 for a signed one).
int IntegerDigits(int bits, bool isUnsigned);

// The name a constraint or index of the created copy of `table` gets on a server that wants
// such names unique in the whole schema (`perSchema`) or only per table. The source's name is
// kept where it can be: always per table; per schema when it holds the table's name already
// (as "PK_ORDERS" or "orders_pkey" do), since then it cannot meet another table's. A name
// the source kept per table ("PRIMARY", "email") gets the table's name before it:
// "ORDERS_email". Without one, `kind` ("PK", "UQ", "IX", "FK"), the table and the columns:
// "UQ_ORDERS_CODE_REGION". A name longer than `maxBytes` is cut at a character and ends in
// eight hex digits of a hash of the whole, so that it stays the same run after run and two
// long names that differ only at their ends stay apart.
std::string ObjectName(const std::string& table, const std::string& sourceName,
                       std::string_view kind, const std::vector<std::string>& columns,
                       bool perSchema, size_t maxBytes);

// The names as a created object's columns take them (CreatedName), joined by ", ".
std::string CreatedNameList(const NameRules& rules, const std::vector<std::string>& names);

}  // namespace tarlic
