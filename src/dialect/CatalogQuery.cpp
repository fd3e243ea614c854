/*
 * Reads catalogue rows through a session's query and switches database objects off so that they
 * can be switched on again. The reading helpers build on ForEachRow, or walk a query that the
 * caller has opened and still has to close. The switching functions pair each statement with a
 * recovery entry: it is kept before the object goes off and forgotten only after the restore
 * statement has succeeded. Both halves find the entry by slot and restore text, so they must be
 * given the same ones.
 */
#include "dialect/CatalogQuery.h"

#include <algorithm>
#include <cstdint>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/Dialect.h"
#include "dialect/RecoveryFile.h"
#include "dialect/SqlQuoting.h"
#include "dialect/SwitchedOff.h"
#include "dialect/TriggerCatalog.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

// A destructor that lets an exception out while another is unwinding ends the program, so whatever
// Close throws stops here.
QueryCloser::~QueryCloser() {
  if (query_ == nullptr) return;
  try {
    query_->Close();
  } catch (...) {
    // Closing only gives up the cursor; a failure here must not hide the real one.
  }
}

void ForEachRow(CatalogSession& session, const std::string& sql,
                const std::function<void(TDataSet&)>& row) {
  TDataSet* query = nullptr;
  // The closer refers to the variable, not to its present null, so it closes whatever OpenQuery
  // stores there, also when row throws.
  QueryCloser closer(query);
  if (!session.OpenQuery(sql, query)) return;
  for (; !query->Eof(); query->Next()) row(*query);
}

std::vector<std::string> FirstColumnTexts(CatalogSession& session, const std::string& sql) {
  std::vector<std::string> texts;
  ForEachRow(session, sql, [&](TDataSet& row) { texts.push_back(Trimmed(row.Fields(0))); });
  return texts;
}

std::string Trimmed(const TField& field) {
  return std::string(TrimTrailingBlanks(field.AsString()));
}

// Eof is tested before the field is touched. The query stays open on its first row.
std::optional<int64_t> FirstInteger(TDataSet& query) {
  if (query.Eof() || query.Fields(0).IsNull()) return std::nullopt;
  return query.Fields(0).AsInteger();
}

std::string FirstKeyColumns(TDataSet& rows) {
  std::string first;
  std::string result;
  bool haveFirst = false;
  for (; !rows.Eof(); rows.Next()) {
    const std::string index = rows.Fields(1).AsString();
    // A separate flag, because an empty index name in the first row is a valid one to match.
    if (!haveFirst) {
      first = index;
      haveFirst = true;
    }
    // Skips rather than stops, so the rows need not be grouped by index. Rows (PK, A), (UQ, C),
    // (PK, B) give "A,B".
    if (index != first) continue;
    if (!result.empty()) result += ',';
    result += TrimTrailingBlanks(rows.Fields(2).AsString());
  }
  return result;
}

std::string WithTableName(const char* text, const std::string& table) {
  std::string sql = text;
  // The text must contain "%s": without it find gives npos and replace throws std::out_of_range.
  // Quotes are escaped after upper-casing, so the name fits inside the literal.
  sql.replace(sql.find("%s"), 2, EscapeSqlQuotes(UpperCaseName(table)));
  return sql;
}

// The list gets no parentheses of its own, so a caller joining it to other conditions with "and"
// has to add them.
void AppendOrTerm(std::string& filter, std::string_view term) {
  if (!filter.empty()) filter += " or ";
  filter += term;
}

void ReadTriggerNames(TDataSet& row, TTriggerDesc& desc) {
  desc.TableName = std::string(Trim(row.Fields(0).AsString()));
  desc.TriggerName = std::string(Trim(row.Fields(1).AsString()));
}

std::vector<std::string>::iterator FindEntry(std::vector<std::string>& list,
                                             std::string_view name) {
  return std::find_if(list.begin(), list.end(), [name](const std::string& entry) {
    // Only the part before the first "=" is compared; an entry without one is compared whole.
    return SameText(std::string_view(entry).substr(0, entry.find('=')), name);
  });
}

void SetEntry(std::vector<std::string>& list, const std::string& name, const std::string& value) {
  auto it = FindEntry(list, name);
  if (it == list.end()) {
    list.push_back(name + "=" + value);
  } else {
    // Cuts "FK_A=x" back to "FK_A" before the new value is added, so the entry keeps its place and
    // the spelling of its name.
    it->resize(it->find('='));
    *it += "=" + value;
  }
}

void DeleteEntry(std::vector<std::string>& list, std::string_view name) {
  auto it = FindEntry(list, name);
  if (it != list.end()) list.erase(it);
}

namespace {

// One entry per slot and statement: two slots may reach two databases that hold objects of
// the same names, and each must keep its own until it has switched its own on again.
std::string RecoveryKey(const SlotSwitchedOff& off, const std::string& restore) {
  // The slot is known by its address, so the object must stay where it is between switching off
  // and on.
  return std::to_string(reinterpret_cast<uintptr_t>(&off)) + '\0' + restore;
}

}  // namespace

void SwitchOffRecoverably(CatalogSession& session, SlotSwitchedOff& off, const char* client,
                          const std::string& statement, const std::string& restore,
                          bool offBefore) {
  const std::string key = RecoveryKey(off, restore);
  // Outside the try: if the entry cannot be kept, the exception leaves before the object is
  // switched off.
  off.Recovery.Keep(key, restore + ";\n", client);
  try {
    session.ExecSQL(statement);
  } catch (...) {
    if (!offBefore) off.Recovery.Forget(key);
    throw;
  }
}

void SwitchOnRecoverably(CatalogSession& session, SlotSwitchedOff& off,
                         const std::string& restore) {
  // If this throws, the entry is not forgotten, and the statement stays on record for an object
  // that is still off.
  session.ExecSQL(restore);
  off.Recovery.Forget(RecoveryKey(off, restore));
}

bool TriggerSwitchedOff(const SlotSwitchedOff& off, const std::string& trigger,
                        const std::string& table) {
  // Names must match exactly, letter case included, unlike the SameText comparison in FindEntry.
  return std::any_of(off.Triggers.begin(), off.Triggers.end(), [&](const TTriggerDesc& desc) {
    return desc.TriggerName == trigger && desc.TableName == table;
  });
}

void SwitchTriggerRecoverably(CatalogSession& session, SlotSwitchedOff& off, const Dialect& dialect,
                              const std::string& trigger, const std::string& table,
                              const std::string& triggerSql, const std::string& tableSql,
                              bool enable) {
  // Built the same way for both directions, because its text is part of the key under which the
  // entry is kept and later forgotten.
  const std::string restore = FormatTriggerSQL(dialect.TriggerEnableSQL(), triggerSql, tableSql);
  if (enable) {
    SwitchOnRecoverably(session, off, restore);
    return;
  }
  SwitchOffRecoverably(session, off, dialect.RecoveryClient(),
                       FormatTriggerSQL(dialect.TriggerDisableSQL(), triggerSql, tableSql), restore,
                       TriggerSwitchedOff(off, trigger, table));
}

void RaiseConstraintNotFound(const std::string& name) {
  throw Error(messages::ConstraintNotFound(name));
}

}  // namespace tarlic
