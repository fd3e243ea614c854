#include "dialect/NameRules.h"

#include <algorithm>
#include <array>

#include "util/Strings.h"

namespace tarlic {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsPlainIdentifier(std::string_view text) {
  if (text.empty() || !(IsAsciiLetter(text[0]) || text[0] == '_')) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

bool IsReserved(const NameRules& rules, std::string_view text) {
  const std::string upper = UpperCase(std::string(text));
  return std::binary_search(rules.reserved.begin(), rules.reserved.end(), upper);
}

}  // namespace

bool ReadsUnquotedAs(const NameRules& rules, std::string_view written, std::string_view name) {
  if (!IsPlainIdentifier(written) || IsReserved(rules, written)) return false;
  switch (rules.fold) {
    case NameRules::Fold::Upper:
      return UpperCase(std::string(written)) == name;
    case NameRules::Fold::Lower:
      return LowerCase(std::string(written)) == name;
    case NameRules::Fold::None:
      break;
  }
  return written == name;
}

std::string QuoteName(const NameRules& rules, std::string_view name) {
  if (ReadsUnquotedAs(rules, name, name)) return std::string(name);
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += rules.open;
  for (char c : name) {
    quoted += c;
    if (c == rules.close) quoted += c;
  }
  quoted += rules.close;
  return quoted;
}

std::span<const std::string_view> StandardReservedWords() {
  // The words of SQL:2016 that the servers here reserve alike; each dialect may widen it.
  static constexpr std::array<std::string_view, 96> kWords = {
      "ALL",          "ALTER",     "AND",          "ANY",          "AS",
      "ASC",          "BETWEEN",   "BOTH",         "BY",           "CASE",
      "CAST",         "CHECK",     "COLLATE",      "COLUMN",       "CONSTRAINT",
      "CREATE",       "CROSS",     "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
      "CURRENT_USER", "DEFAULT",   "DELETE",       "DESC",         "DISTINCT",
      "DROP",         "ELSE",      "END",          "ESCAPE",       "EXCEPT",
      "EXISTS",       "FALSE",     "FETCH",        "FOR",          "FOREIGN",
      "FROM",         "FULL",      "GRANT",        "GROUP",        "HAVING",
      "IN",           "INNER",     "INSERT",       "INTERSECT",    "INTO",
      "IS",           "JOIN",      "LEADING",      "LEFT",         "LIKE",
      "NATURAL",      "NOT",       "NULL",         "OF",           "ON",
      "OR",           "ORDER",     "OUTER",        "PRIMARY",      "REFERENCES",
      "RIGHT",        "ROWS",      "SELECT",       "SESSION_USER", "SET",
      "SOME",         "TABLE",     "THEN",         "TO",           "TRAILING",
      "TRUE",         "UNION",     "UNIQUE",       "UPDATE",       "USER",
      "USING",        "VALUES",    "WHEN",         "WHERE",        "WITH",
      "ADD",          "BEGIN",     "COMMIT",       "CURSOR",       "DECLARE",
      "EXECUTE",      "GLOBAL",    "INDEX",        "KEY",          "LIMIT",
      "OFFSET",       "PROCEDURE", "ROLLBACK",     "ROW",          "TRIGGER",
      "VIEW"};
  static const std::array<std::string_view, 96> sorted = [] {
    std::array<std::string_view, 96> words = kWords;
    std::sort(words.begin(), words.end());
    return words;
  }();
  return sorted;
}

}  // namespace tarlic
