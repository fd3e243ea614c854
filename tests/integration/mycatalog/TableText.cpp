/*
 * Turns a table definition into text by plain concatenation, without changing the definition or
 * keeping any state. TableText goes through the parts in a fixed order and hands each column to
 * ColumnText, which in turn gets the type from TypeText. Within each part the definition's own
 * order is kept and nothing is sorted, so two definitions that differ only in the order of their
 * columns or keys give different results.
 */
#include "TableText.h"

namespace tarlic::test {

namespace {

std::string List(const std::vector<std::string>& names) {
  std::string out;
  // The comma goes in only once something is written: a and b give "(a,b)", and no names give
  // "()".
  for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
  return "(" + out + ")";
}

}  // namespace

std::string TypeText(const ColumnType& type) {
  std::string out = TypeKindName(type.kind);
  switch (type.kind) {
    case TypeKind::Integer:
      // A signed type gets no mark: 32 bits give "(32)", or "(32,unsigned)".
      out += "(" + std::to_string(type.bits) + (type.isUnsigned ? ",unsigned" : "") + ")";
      break;
    case TypeKind::Float:
      out += "(" + std::to_string(type.bits) + ")";
      break;
    case TypeKind::Decimal:
      out += "(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
      break;
    case TypeKind::Text:
    case TypeKind::Binary:
      out += "(" + std::to_string(type.length) + (type.fixed ? ",fixed" : "") + ")";
      break;
    case TypeKind::Time:
    case TypeKind::Timestamp:
      out += "(" + std::to_string(type.fraction) + (type.withTimeZone ? ",tz" : "") + ")";
      break;
    case TypeKind::Enumeration: {
      std::string labels;
      // Labels are parted by a bar, as in "(a|b)".
      for (const std::string& label : type.labels) labels += (labels.empty() ? "" : "|") + label;
      out += "(" + labels + ")";
      break;
    }
    // Any other kind shows its name alone, so its remaining fields don't affect the comparison.
    default:
      break;
  }
  if (!type.native.empty()) out += " [" + type.native + "]";
  return out;
}

std::string ColumnText(const ColumnDefinition& column) {
  std::string out = column.name + ": " + TypeText(column.type);
  if (column.notNull) out += " NOT NULL";
  // The quotes are always written, so a default with empty text still shows, as ''.
  if (column.defaultValue.kind != ColumnDefault::Kind::None)
    out += std::string(" DEFAULT ") + DefaultKindName(column.defaultValue.kind) + " '" +
           column.defaultValue.text + "'";
  if (column.identity) out += " IDENTITY";
  return out;
}

std::vector<std::string> TableText(const TableDefinition& table) {
  std::vector<std::string> lines;
  for (const ColumnDefinition& column : table.columns) lines.push_back(ColumnText(column));
  // A table without a primary key gets no line for it.
  if (table.primaryKey)
    lines.push_back("primary key " + table.primaryKey->name + List(table.primaryKey->columns));
  for (const KeyDefinition& key : table.uniques)
    lines.push_back("unique " + key.name + List(key.columns));
  for (const IndexDefinition& index : table.indexes)
    lines.push_back(std::string(index.unique ? "unique index " : "index ") + index.name +
                    List(index.columns));
  for (const ForeignKeyDefinition& key : table.foreignKeys) {
    // The schema and its dot appear only when one is set: "foreign key f(a) -> s.t(b)", else "->
    // t(b)".
    std::string line = "foreign key " + key.name + List(key.columns) + " -> " +
                       (key.refSchema.empty() ? "" : key.refSchema + ".") + key.refTable +
                       List(key.refColumns);
    if (!key.onDelete.empty()) line += " on delete " + key.onDelete;
    if (!key.onUpdate.empty()) line += " on update " + key.onUpdate;
    lines.push_back(line);
  }
  for (const std::string& item : table.notCopied) lines.push_back("not copied: " + item);
  return lines;
}

}  // namespace tarlic::test
