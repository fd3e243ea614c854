#include "operators/MoveTarget.h"

#include "dataset/Errors.h"
#include "operators/OperatorSupport.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic {

TTableName ResolveTableName(const std::string& name, int32_t connection) {
  TMoveUnit& unit = DataModule().GetMoveUnit(connection);
  TTableName result;
  // Names keep the letter case they were written in; only the schema the server reports is
  // spelt as its dialect says (upper-cased where the server folds names so).
  const auto dot = name.find('.');
  if (dot != std::string::npos) {
    result.Schema = name.substr(0, dot);
    result.TableName = name.substr(dot + 1);
  } else {
    result.TableName = name;
    result.Schema = DialectOf(unit).SchemaOfUnqualifiedName(unit.GetCurrentSchema());
  }
  if (unit.IsView(result.Schema, result.TableName)) result.TableName = "TB_" + result.TableName;
  result.FullName =
      result.Schema.empty() ? result.TableName : result.Schema + "." + result.TableName;
  return result;
}

TDBMove& PrepareMover(int32_t sourceConnection, int32_t destConnection,
                      const std::string& tableName) {
  TDBMove* mover = DataModule().PrepareMove(sourceConnection, destConnection, tableName);
  if (mover == nullptr) {
    throw Error("Connection " + std::to_string(destConnection) +
                " is not connected: cannot move into table \"" + tableName + "\"");
  }
  return *mover;
}

}  // namespace tarlic
