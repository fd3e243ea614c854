// Unactivate, Activate, Constraint and the end-of-run restore.
#include <exception>
#include <string>
#include <vector>

#include "access/AccessClass.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/SwitchedOff.h"
#include "dialect/TriggerCatalog.h"
#include "interpreter/Interpreter.h"
#include "interpreter/RunReport.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"
#include "util/Format.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Kind words, then the table name, which is kept in upper case.
std::string ReadKindsAndTable(TTriggerKinds& kinds) {
  const std::string name = ReadTriggerKinds(kinds);
  if (name.empty()) RaiseExpected({}, "table name");
  ExpectEnd();
  return UpperCase(name);
}

// What the run switched off through connection n.
SlotSwitchedOff& RecordOf(int32_t n) {
  return CurrentSession().Switched->Slot(n);
}

// The triggers switched off on connection 1 or 2 and not switched on again.
std::vector<TTriggerDesc>& SwitchedTriggers(int32_t n) {
  if (n != 1 && n != 2) throw Error(messages::WrongConnectionNumber(n));
  return RecordOf(n).Triggers;
}

void AppendName(std::string& names, const std::string& name) {
  if (!names.empty()) names += ',';
  names += name;
}

// Closes the tool query however the listing ends, so that the catalogue cursor does not
// keep its transaction open.
class CloseOnExit {
 public:
  explicit CloseOnExit(TDataSet* dataSet) : dataSet_(dataSet) {}
  ~CloseOnExit() {
    try {
      dataSet_->Close();
    } catch (...) {
    }
  }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  TDataSet* dataSet_;
};

// The enabled triggers of `table` of the given kinds on connection `n`, as the catalogue
// lists them.
std::vector<TTriggerDesc> LoadTriggers(int32_t n, const std::string& table,
                                       const std::string& schema, TTriggerKinds kinds) {
  TMoveUnit& unit = DataModule().GetMoveUnit(n);
  const Dialect& dialect = DialectOf(unit);
  std::vector<TTriggerDesc> list;
  const std::string sql = dialect.TriggerCatalogSQL(kinds, table, schema);
  if (sql.empty()) {
    if (!unit.Connected()) return list;
    // Reporting "0 triggers" here would let a script go on believing the table's triggers
    // are off while they still fire.
    throw Error("Triggers of table " + table + " in DB" + std::to_string(n) +
                " cannot be listed: the server kind has no trigger catalogue");
  }
  TDataSet* rows = nullptr;
  if (!unit.OpenQuery(sql, rows)) return list;
  CloseOnExit closer(rows);
  for (; !rows->Eof(); rows->Next()) {
    TTriggerDesc desc;
    if (dialect.DecodeTriggerRow(rows, desc)) list.push_back(std::move(desc));
  }
  return list;
}

// A slot without a connection switches nothing; counting that as done would report
// triggers as on again that are still off.
void SwitchOn(TMoveUnit& unit, SlotSwitchedOff& off, const TTriggerDesc& desc) {
  if (!unit.Connected())
    throw Error("Trigger " + desc.TriggerName + ": the connection is not open");
  unit.SwitchTrigger(off, desc.TriggerName, desc.TableName, true);
}

// A slot's open explicit transaction would be rolled back when the connection closes at the
// end of the process, and with it every statement the restore ran inside it: triggers would
// stay off and dropped keys would stay dropped. The work of that transaction is lost either
// way, so it is rolled back now and the restore's statements commit on their own.
void EndOpenTransaction(int32_t n, bool restoresTriggers) {
  TMoveUnit* unit = DataModule().FindMoveUnit(n);
  if (!unit || !unit->Connected()) return;
  const bool pending =
      !RecordOf(n).Constraints.empty() || (restoresTriggers && !SwitchedTriggers(n).empty());
  if (!pending || !unit->Access->InTransaction(unit->Connection.get())) return;
  try {
    unit->EndTransaction(false);
  } catch (...) {
    // The restore is still tried; its own failures are reported.
  }
}

// The record of switched triggers stays as it is; `stillOff` loses each trigger switched
// on, so that a second stop signal during the restore reports only what is really off.
void ReactivateTriggers(int32_t n, std::vector<TTriggerDesc> (&stillOff)[2]) {
  const std::vector<TTriggerDesc>& list = SwitchedTriggers(n);
  if (list.empty()) return;
  std::vector<TTriggerDesc>& off = stillOff[n - 1];
  int count = 0;
  std::string names;
  RunReport* report = CurrentSession().Report;
  for (const TTriggerDesc& desc : list) {
    try {
      SwitchOn(DataModule().GetMoveUnit(n), RecordOf(n), desc);
    } catch (const std::exception& e) {
      if (report) report->TriggerRestored({n, desc.TriggerName, desc.TableName, false, e.what()});
      continue;  // the missing name in the log shows it
    } catch (...) {
      continue;
    }
    if (report) report->TriggerRestored({n, desc.TriggerName, desc.TableName, true, {}});
    ++count;
    AppendName(names, desc.TriggerName);
    for (auto it = off.begin(); it != off.end(); ++it) {
      if (it->TriggerName == desc.TriggerName && it->TableName == desc.TableName) {
        off.erase(it);
        break;
      }
    }
    PublishSwitchedOffState(stillOff);
  }
  WriteLog("");
  WriteLog(Format("Activate %d triggers from %d (on DB%d)", count, static_cast<int>(list.size()),
                  static_cast<int>(n)));
  WriteLog(names);
}

// Switches on, newest first, every constraint slot `n` still records as switched off. One
// that fails does not stop the others: on Firebird a key switched off is a dropped key, and
// giving up would lose the rest for good. The first failure is kept in `failure`.
void ReenableConstraints(int32_t n, const std::vector<TTriggerDesc> (&triggersOff)[2],
                         std::exception_ptr& failure) {
  TMoveUnit* unit = DataModule().FindMoveUnit(n);
  if (!unit) return;
  SlotSwitchedOff& off = RecordOf(n);
  std::vector<std::string> names;
  for (const std::string& entry : off.Constraints)
    names.push_back(entry.substr(0, entry.find('=')));
  RunReport* report = CurrentSession().Report;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    try {
      unit->SwitchConstraint(off, *it, true);
      if (report) report->ConstraintRestored({n, *it, {}, true, {}});
    } catch (const std::exception& e) {
      if (report) report->ConstraintRestored({n, *it, {}, false, e.what()});
      if (!failure) failure = std::current_exception();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    PublishSwitchedOffState(triggersOff);
  }
}

}  // namespace

void TOpUnactivate::Parse(int32_t connection) {
  Connection = connection;
  TableName = ReadKindsAndTable(Kinds);
}

void TOpUnactivate::Execute() {
  const TTableName table = ResolveTableName(TableName, Connection);
  TableName = table.FullName;
  const std::vector<TTriggerDesc> found =
      LoadTriggers(Connection, table.TableName, table.Schema, Kinds);

  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  std::vector<TTriggerDesc>& switched = SwitchedTriggers(Connection);
  SlotSwitchedOff& off = RecordOf(Connection);
  std::string names;
  for (const TTriggerDesc& desc : found) {
    try {
      unit.SwitchTrigger(off, desc.TriggerName, desc.TableName, false);
    } catch (...) {
      continue;  // not recorded; the count still includes it, the names line does not
    }
    switched.push_back(desc);
    AppendName(names, desc.TriggerName);
  }

  if (!ResultOn()) return;
  WriteLog(Format("Unactivated %d triggers ", static_cast<int>(found.size())) +
           TriggerKindsText(Kinds) + " on table " + TableName + " in DB" +
           std::to_string(Connection));
  if (!found.empty()) WriteLog(names);
}

void TOpActivate::Parse(int32_t connection) {
  Connection = connection;
  TableName = ReadKindsAndTable(Kinds);
}

void TOpActivate::Execute() {
  TableName = ResolveTableName(TableName, Connection).FullName;
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  std::vector<TTriggerDesc>& switched = SwitchedTriggers(Connection);
  SlotSwitchedOff& off = RecordOf(Connection);
  // No kind word means every recorded trigger of the table, as for Unactivate; otherwise
  // "Unactivate2 T; Activate2 T;" would leave the triggers off for good.
  const bool allKinds = Kinds.Empty();
  int count = 0;
  std::string names;
  for (size_t i = switched.size(); i-- > 0;) {
    const TTriggerDesc& desc = switched[i];
    if (desc.TableName != TableName) continue;
    if (!allKinds && !Kinds.Contains(desc.Kind)) continue;
    try {
      SwitchOn(unit, off, desc);
    } catch (...) {
      continue;  // stays recorded, for a later Activate or the end-of-run restore
    }
    ++count;
    AppendName(names, desc.TriggerName);
    switched.erase(switched.begin() + static_cast<std::ptrdiff_t>(i));
  }

  if (!ResultOn()) return;
  WriteLog(Format("Activated %d triggers ", count) + TriggerKindsText(Kinds) + " on table " +
           TableName + " in DB" + std::to_string(Connection));
  if (count > 0) WriteLog(names);
}

void TOpConstraint::Parse(int32_t connection) {
  Connection = connection;
  ConstraintName = ReadRequired("Constraint name");
  SwitchOn = ReadRequiredOnOff();
  ExpectEnd();
}

void TOpConstraint::Execute() {
  TMoveUnit& unit = DataModule().GetMoveUnit(Connection);
  unit.SwitchConstraint(RecordOf(Connection), ConstraintName, SwitchOn);
  if (ResultOn()) WriteLog(unit.LastSQL);
}

void RestoreSwitchedState() {
  const bool restoreTriggers = RunOptions()[optRestoreTriggers];
  for (int32_t n = 1; n <= 2; ++n) EndOpenTransaction(n, restoreTriggers);
  std::vector<TTriggerDesc> triggersOff[2] = {SwitchedTriggers(1), SwitchedTriggers(2)};
  if (restoreTriggers) {
    ReactivateTriggers(1, triggersOff);
    ReactivateTriggers(2, triggersOff);
  }
  std::exception_ptr failure;
  ReenableConstraints(1, triggersOff, failure);
  ReenableConstraints(2, triggersOff, failure);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarlic
