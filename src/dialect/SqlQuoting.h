// Text helpers for the catalogue statements of the dialects: names go into SQL string
// literals and come back from catalogue columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarlic {

// Upper case the way the catalogue stores unquoted names: ASCII letters, and in UTF-8 text
// also the Latin-1 and Cyrillic letters. Bytes that are not valid UTF-8 stay as they are.
std::string UpperCaseName(std::string_view name);

// The text with every single quote doubled, to be placed between single quotes.
std::string EscapeSqlQuotes(std::string_view text);

// The text as an SQL string literal: enclosed in single quotes, quotes inside doubled.
std::string SqlStringLiteral(std::string_view text);

// CHAR columns of the catalogues come padded with blanks.
std::string_view TrimTrailingBlanks(std::string_view text);

// A table or sequence name as the catalogues keep it: the owner (schema) apart from the
// name. "OWNER.NAME" is split at its first dot; a name without a dot has no owner, which is
// not the same as the empty owner of ".NAME".
struct QualifiedName {
  std::optional<std::string> owner;
  std::string name;
};
QualifiedName SplitQualifiedName(std::string_view name);

}  // namespace tarlic
