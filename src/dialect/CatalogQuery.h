// Helpers the dialects share for reading catalogue rows through a session's tool query.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

class CatalogSession;
class Dialect;
class TDataSet;
class TField;
struct SlotSwitchedOff;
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

// Runs `sql` on the session's tool query and hands `row` the query at each of its rows; the
// query is closed afterwards. Nothing when there is nothing to ask.
void ForEachRow(CatalogSession& session, const std::string& sql,
                const std::function<void(TDataSet&)>& row);

// The first column of every row of `sql`, as Trimmed gives it; none when there is nothing to
// ask.
std::vector<std::string> FirstColumnTexts(CatalogSession& session, const std::string& sql);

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

// Switching off where the server switches an object off in place (Oracle, MS SQL Server):
// `restore`, the statement that switches the object on again, goes into the run's recovery
// file before `statement` runs, so that a run ending before it switches the object on leaves
// that statement behind. When the server refuses `statement`, the entry leaves the file
// again, unless the run had switched the object off before (`offBefore`): then it is still off.
void SwitchOffRecoverably(CatalogSession& session, SlotSwitchedOff& off, const char* client,
                          const std::string& statement, const std::string& restore, bool offBefore);
// Runs `restore`, then takes it out of the recovery file: the object is back.
void SwitchOnRecoverably(CatalogSession& session, SlotSwitchedOff& off, const std::string& restore);

// Whether the run holds the trigger as switched off through this slot.
bool TriggerSwitchedOff(const SlotSwitchedOff& off, const std::string& trigger,
                        const std::string& table);

// Switches a trigger, named `trigger` of `table` as the catalogue gave it, with the dialect's
// templates filled with `triggerSql` and `tableSql` (those names as SQL text), its enable
// statement in the recovery file while it is off.
void SwitchTriggerRecoverably(CatalogSession& session, SlotSwitchedOff& off, const Dialect& dialect,
                              const std::string& trigger, const std::string& table,
                              const std::string& triggerSql, const std::string& tableSql,
                              bool enable);

// "Ограничение "<name>" не найдено в БД".
[[noreturn]] void RaiseConstraintNotFound(const std::string& name);

}  // namespace tarlic
