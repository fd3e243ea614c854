#include "slots/DataModule.h"

#include "access/AccessClass.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/AccessMover.h"
#include "slots/UnitDialect.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr int32_t kMaxConnection = 9;

[[noreturn]] void RaiseWrongConnection(int32_t n) {
  throw Error(messages::WrongConnectionNumber(n));
}

}  // namespace

TmDB::TmDB() = default;

TmDB::~TmDB() {
  // Prepared queries first, while the connections they were prepared on are still open.
  PreparedQueries.Clear();
  // Slots go from the last to the first. Each entry is emptied before its slot is destroyed,
  // so that the slot's disconnect walks only the slots that still exist.
  for (auto it = units_.rbegin(); it != units_.rend(); ++it) it->reset();
  units_.clear();
}

TMoveUnit* TmDB::FindMoveUnit(int32_t n) {
  if (n < 1 || n > MoveUnitCount()) return nullptr;
  return units_[n - 1].get();
}

TMoveUnit& TmDB::GetMoveUnit(int32_t n) {
  TMoveUnit* unit = FindMoveUnit(n);
  if (unit == nullptr) RaiseWrongConnection(n);
  return *unit;
}

TMoveUnit& TmDB::Connect(int32_t n, const std::string& connectString) {
  return Connect(n, connectString, std::nullopt);
}

TMoveUnit& TmDB::Connect(int32_t n, const std::string& connectString,
                         const std::optional<TLogin>& login) {
  if (n < 1 || n > kMaxConnection) RaiseWrongConnection(n);
  if (MoveUnitCount() < n) units_.resize(n);
  auto& entry = units_[n - 1];
  if (!entry) entry = std::make_unique<TMoveUnit>(*this);
  entry->Connect(connectString, login);
  return *entry;
}

TDBMove* TmDB::PrepareMove(int32_t sourceN, int32_t destN, const std::string& tableName) {
  return PrepareMove(sourceN, destN, TMoveTable{tableName, tableName});
}

TDBMove* TmDB::PrepareMove(int32_t sourceN, int32_t destN, const TMoveTable& table) {
  TMoveUnit& source = GetMoveUnit(sourceN);
  TMoveUnit& dest = GetMoveUnit(destN);
  TDataSet* destination = dest.DestData.get();
  if (!destination) return nullptr;

  TDBAMove& mover = *source.Mover;
  mover.Reset();
  destination->Close();
  // A condition no row meets: opening the dataset gives the table's columns and no rows.
  FindAccessClass(*destination)
      ->SetCommandText(destination, "select * from " + table.sql + " where (1 = 2)");
  const std::string keys = dest.GetUniqueKeyFields(table.catalog);
  // The dialects live as long as the program: the mover may keep one by reference.
  const Dialect& dialect = DialectOf(dest);
  mover.Target(
      destination, keys.empty() ? std::vector<std::string>() : Split(keys, ','),
      [&dialect](std::string_view name) { return dialect.QuoteName(name); }, table.sql);
  return &mover;
}

void TmDB::SetParams(TDataSet* dataSet, const std::vector<std::string>& names,
                     const std::vector<Value>& values) {
  if (!dataSet) return;
  if (names.size() != values.size())
    throw Error("SetParams: " + std::to_string(names.size()) + " names for " +
                std::to_string(values.size()) + " values");
  TDBAccessClass access = FindAccessClass(*dataSet);
  TParams* params = access ? access->GetParams(dataSet) : nullptr;
  if (!params) return;
  for (size_t i = 0; i < names.size(); ++i) params->ParamByName(names[i]).SetValue(values[i]);
}

void TmDB::ForgetDestination(const TDataSet* destination) {
  if (!destination) return;
  for (const auto& unit : units_)
    if (unit && unit->Mover) unit->Mover->ForgetDestination(destination);
}

}  // namespace tarlic
