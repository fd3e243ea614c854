// How a server reads the names in its SQL: what an unquoted name becomes, which words it
// reserves, and its quotes. Every name that goes into a statement goes through QuoteName,
// so that the server reads it as exactly that name: a name it would read the same unquoted
// goes as it stands (statement texts with plain names stay what they always were), any
// other in the server's quotes, with the quote character inside it doubled.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarlic {

struct NameRules {
  // What the server makes of an unquoted name: folded to upper case (Firebird, Oracle), to
  // lower case (PostgreSQL), or read as written (MySQL, SQLite, MS SQL Server).
  enum class Fold : unsigned char { None, Upper, Lower };
  Fold fold = Fold::None;
  char open = '"';
  char close = '"';
  // The words that cannot stand unquoted as a name, in upper case, sorted.
  std::span<const std::string_view> reserved;
};

// Whether `written`, unquoted, is read by the server as the name `name` (as the catalogue
// holds it): `written` is a plain identifier (ASCII letters, digits, underscores, not
// starting with a digit), no reserved word, and folds to `name`.
bool ReadsUnquotedAs(const NameRules& rules, std::string_view written, std::string_view name);

// `name` (exactly as the catalogue holds it) as SQL text that the server reads as that name.
std::string QuoteName(const NameRules& rules, std::string_view name);

// Standard SQL's reserved words, in upper case and sorted: what every server reserves at
// least. The dialects add their own.
std::span<const std::string_view> StandardReservedWords();

}  // namespace tarlic
