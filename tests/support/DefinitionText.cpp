/*
 * Renders a table definition as separate lines for comparison in tests. DefinitionLines walks the
 * columns first, then the keys, indexes, foreign keys and items not copied, and calls TypeText for
 * the type within each column line. Nothing is sorted, so two definitions that differ just in the
 * order of their parts give different lines.
 */
#include "DefinitionText.h"

namespace tarlic::test {

namespace {

// Separates with a comma and a blank; an empty list leaves the brackets around it empty.
std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// Leaves the native spelling out, so types read from different servers can compare equal;
// DefinitionLines adds it on request.
std::string TypeText(const ColumnType& type) {
  const std::string tz = type.withTimeZone ? ",tz" : "";
  switch (type.kind) {
    case TypeKind::Boolean:
      return "Boolean";
    case TypeKind::Integer:
      return "Integer(" + std::to_string(type.bits) + (type.isUnsigned ? ",unsigned" : "") + ")";
    case TypeKind::Decimal:
      return "Decimal(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
    case TypeKind::Float:
      return "Float(" + std::to_string(type.bits) + ")";
    case TypeKind::Text:
      return "Text(" + std::to_string(type.length) + (type.fixed ? ",fixed" : "") + ")";
    case TypeKind::Binary:
      return "Binary(" + std::to_string(type.length) + (type.fixed ? ",fixed" : "") + ")";
    case TypeKind::Date:
      return "Date";
    case TypeKind::Time:
      return "Time(" + std::to_string(type.fraction) + tz + ")";
    case TypeKind::Timestamp:
      return "Timestamp(" + std::to_string(type.fraction) + tz + ")";
    case TypeKind::Interval:
      return "Interval";
    case TypeKind::Uuid:
      return "Uuid";
    case TypeKind::Json:
      return "Json";
    // The braces give the local string its own scope; without them the jump to a later case would
    // cross its initialization, which C++ does not allow.
    case TypeKind::Enumeration: {
      std::string labels;
      for (const std::string& label : type.labels) labels += (labels.empty() ? "" : "|") + label;
      return "Enumeration(" + labels + ")";
    }
    case TypeKind::Other:
      return "Other";
  }
  // Reached just when the kind holds a value outside the cases above.
  return "?";
}

std::vector<std::string> DefinitionLines(const TableDefinition& table, bool native) {
  std::vector<std::string> lines;
  for (const ColumnDefinition& column : table.columns) {
    std::string line = "column " + column.name + ": " + TypeText(column.type);
    if (native) line += " [" + column.type.native + "]";
    if (column.notNull) line += " not null";
    // The quotes mark where the default's text begins and ends, so an empty text shows as '' and
    // stray blanks are visible.
    if (column.defaultValue.kind != ColumnDefault::Kind::None)
      line += std::string(" default ") + DefaultKindName(column.defaultValue.kind) + " '" +
              column.defaultValue.text + "'";
    if (column.identity) line += " identity";
    lines.push_back(line);
  }
  if (table.primaryKey)
    lines.push_back("primary key " + table.primaryKey->name + " (" +
                    List(table.primaryKey->columns) + ")");
  for (const KeyDefinition& key : table.uniques)
    lines.push_back("unique " + key.name + " (" + List(key.columns) + ")");
  for (const IndexDefinition& index : table.indexes)
    lines.push_back(std::string(index.unique ? "unique index " : "index ") + index.name + " (" +
                    List(index.columns) + ")");
  for (const ForeignKeyDefinition& key : table.foreignKeys) {
    // An empty referenced schema drops the dot as well: "-> t (id)" instead of "-> .t (id)".
    std::string line = "foreign key " + key.name + " (" + List(key.columns) + ") -> " +
                       (key.refSchema.empty() ? "" : key.refSchema + ".") + key.refTable + " (" +
                       List(key.refColumns) + ")";
    // An action the definition leaves empty adds nothing to the line, so the expected text must
    // omit it too.
    if (!key.onDelete.empty()) line += " on delete " + key.onDelete;
    if (!key.onUpdate.empty()) line += " on update " + key.onUpdate;
    lines.push_back(line);
  }
  for (const std::string& what : table.notCopied) lines.push_back("not copied: " + what);
  return lines;
}

}  // namespace tarlic::test
