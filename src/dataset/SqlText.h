// What the dataset layer reads out of a statement text without a server: its placeholders,
// its first table and its kind. All three skip string literals ('...'), quoted identifiers
// ("..."), and -- and /* */ comments; an unterminated one runs to the end of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

struct ParsedSql {
  // The text with every placeholder written as "?", as the drivers take it.
  std::string driverText;
  // One entry per placeholder in text order: the name of a ":name" placeholder, or empty
  // for a "?".
  std::vector<std::string> placeholders;
};

// Placeholders are ":name" (letters, digits, "_", "$" and non-ASCII bytes), ":"quoted name""
// and "?". A "::" (a cast) and a colon followed by anything else are left as they are.
ParsedSql ParseSqlPlaceholders(std::string_view sql);

// The first table named after FROM, INTO or UPDATE outside parentheses, as written
// (schema prefix and quotes kept); empty when there is none.
std::string TableNameFromSql(std::string_view sql);

// The first word of the statement, upper-cased; empty for a text of blanks and comments.
std::string FirstSqlKeyword(std::string_view sql);

}  // namespace tarlic
