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
  // lower case (PostgreSQL), read as written (MySQL, MS SQL Server), or matched against the
  // catalogue without regard to the case of its ASCII letters (SQLite).
  enum class Fold : unsigned char { None, Upper, Lower, Any };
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

// The name that `text` stands for when the whole of it is one name in the server's quotes
// (as the dialects write a schema for a script's name); otherwise `text` as it is.
std::string UnquoteName(const NameRules& rules, std::string_view text);

// Standard SQL's reserved words, in upper case and sorted: what every server reserves at
// least. The lists of each server below hold these as well.
std::span<const std::string_view> StandardReservedWords();

// Each server's reserved words as its manual lists them (Firebird 3, PostgreSQL 15 with the
// words it keeps from column names, MariaDB 10.11 together with MySQL 8, SQLite's keywords,
// Oracle's SQL reserved words, Transact-SQL's reserved keywords), joined to the standard's.
std::span<const std::string_view> FirebirdReservedWords();
std::span<const std::string_view> PostgresReservedWords();
std::span<const std::string_view> MysqlReservedWords();
std::span<const std::string_view> SqliteReservedWords();
std::span<const std::string_view> OracleReservedWords();
std::span<const std::string_view> MssqlReservedWords();

}  // namespace tarlic
