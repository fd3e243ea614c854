// Helpers the dialects share for reading catalogue rows through a session's tool query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

class TDataSet;
class TField;
struct TTriggerDesc;

// Closes the tool query on every way out, so that no cursor keeps the catalogue or a table
// in use when the next statement is DDL.
class QueryCloser {
 public:
  explicit QueryCloser(TDataSet*& query) : query_(query) {}
  ~QueryCloser();
  QueryCloser(const QueryCloser&) = delete;
  QueryCloser& operator=(const QueryCloser&) = delete;

 private:
  TDataSet*& query_;
};

// A catalogue column's text without the blanks that CHAR columns are padded with.
std::string Trimmed(const TField& field);

// The first column of the first row, when there is one and it is not null.
std::optional<int64_t> FirstInteger(TDataSet& query);

// The column names (third column) of the rows whose index name (second column) is that of
// the first row, joined by ",".
std::string FirstKeyColumns(TDataSet& rows);

// `text` with its one "%s" replaced by the table name, upper-cased the way the catalogue
// keeps unquoted names, inside a literal.
std::string WithTableName(const char* text, const std::string& table);

// Adds `term` to an "or" list of filter terms.
void AppendOrTerm(std::string& filter, std::string_view term);

// The table and trigger names of a trigger catalogue row (its first two columns), without
// the blanks of fixed-length catalogue names.
void ReadTriggerNames(TDataSet& row, TTriggerDesc& desc);

// The name=value list of the constraints switched off in a session.
std::vector<std::string>::iterator FindEntry(std::vector<std::string>& list, std::string_view name);
// Replaces the value of the entry of that name, or adds an entry.
void SetEntry(std::vector<std::string>& list, const std::string& name, const std::string& value);
void DeleteEntry(std::vector<std::string>& list, std::string_view name);

// "Ограничение "<name>" не найдено в БД".
[[noreturn]] void RaiseConstraintNotFound(const std::string& name);

}  // namespace tarlic
