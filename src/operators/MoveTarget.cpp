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
  // spelt as its dialect says, so that the server reads it back as that very schema.
  const auto dot = name.find('.');
  if (dot != std::string::npos) {
    result.Schema = name.substr(0, dot);
    result.TableName = name.substr(dot + 1);
  } else {
    result.TableName = name;
    result.Schema = DialectOf(unit).SchemaOfUnqualifiedName(unit.GetCurrentSchema());
    result.CurrentSchema = !result.Schema.empty();
  }
  if (unit.IsView(result.Schema, result.TableName)) result.TableName = "TB_" + result.TableName;
  result.FullName =
      result.Schema.empty() ? result.TableName : result.Schema + "." + result.TableName;
  return result;
}

namespace {

// As written where the server reads that as the catalogue's name: the statements of scripts
// whose names need no quotes stay as they always were.
std::string AsRead(const NameRules& rules, const std::string& written, const std::string& name) {
  return ReadsUnquotedAs(rules, written, name) ? written : QuoteName(rules, name);
}

}  // namespace

std::optional<TMoveTable> FindTableOnServer(const TTableName& table, int32_t connection) {
  TMoveUnit& unit = DataModule().GetMoveUnit(connection);
  if (!unit.Connected()) return std::nullopt;
  const Dialect& dialect = DialectOf(unit);
  UnitSession session(unit);
  // The current schema is the server's own spelling: the table is looked for in it alone,
  // not in a schema of the same letters in another case.
  const std::optional<CatalogTable> found = dialect.FindTable(
      session, table.CurrentSchema ? std::string() : table.Schema, table.TableName);
  if (!found) return std::nullopt;
  const NameRules& rules = dialect.Names();
  TMoveTable result;
  result.sql = AsRead(rules, table.TableName, found->name);
  if (table.CurrentSchema)
    result.sql = QuoteName(rules, found->schema) + "." + result.sql;
  else if (!table.Schema.empty())
    result.sql = AsRead(rules, table.Schema, found->schema) + "." + result.sql;
  result.catalog = found->reference;
  return result;
}

TMoveTable TableAsServerKnowsIt(const TTableName& table, int32_t connection) {
  if (std::optional<TMoveTable> found = FindTableOnServer(table, connection)) return *found;
  TMoveTable result{table.FullName, table.FullName};
  // Not in the catalogue: the server reports the table missing, but in the schema it named.
  TMoveUnit& unit = DataModule().GetMoveUnit(connection);
  if (table.CurrentSchema && unit.Connected()) {
    const NameRules& rules = DialectOf(unit).Names();
    result.sql = QuoteName(rules, UnquoteName(rules, table.Schema)) + "." + table.TableName;
  }
  return result;
}

TDBMove& PrepareMover(int32_t sourceConnection, int32_t destConnection, const TMoveTable& table) {
  TDBMove* mover = DataModule().PrepareMove(sourceConnection, destConnection, table);
  if (mover == nullptr) {
    throw Error("Connection " + std::to_string(destConnection) +
                " is not connected: cannot move into table \"" + table.catalog + "\"");
  }
  return *mover;
}

TDBMove& MoverInto(const std::string& name, int32_t sourceConnection, TTableName& table) {
  const int32_t destination = OtherConnection(sourceConnection);
  table = ResolveTableName(name, destination);
  return PrepareMover(sourceConnection, destination, TableAsServerKnowsIt(table, destination));
}

}  // namespace tarlic
