/*
 * Turns a table definition into plain lines that tests compare for equality. DefinitionLines
 * writes the table, its columns, keys, indexes, foreign keys and objects not copied, in that
 * order, and uses TypeText for the column types and List for lists of names. Nothing is sorted, so
 * two definitions with the same parts in another order give different lines.
 */
#include "DefinitionText.h"

namespace tarlic::test {

namespace {

// Other leaves the switch and shares the last return with a value outside the enumerators. There
// is no default label, so a compiler that checks switches can report a kind added later.
const char* KindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Boolean:
      return "boolean";
    case TypeKind::Integer:
      return "integer";
    case TypeKind::Decimal:
      return "decimal";
    case TypeKind::Float:
      return "float";
    case TypeKind::Text:
      return "text";
    case TypeKind::Binary:
      return "binary";
    case TypeKind::Date:
      return "date";
    case TypeKind::Time:
      return "time";
    case TypeKind::Timestamp:
      return "timestamp";
    case TypeKind::Interval:
      return "interval";
    case TypeKind::Uuid:
      return "uuid";
    case TypeKind::Json:
      return "json";
    case TypeKind::Enumeration:
      return "enumeration";
    case TypeKind::Other:
      break;
  }
  return "other";
}

const char* DefaultName(ColumnDefault::Kind kind) {
  using Kind = ColumnDefault::Kind;
  switch (kind) {
    case Kind::None:
      return "none";
    case Kind::Number:
      return "number";
    case Kind::Text:
      return "text";
    case Kind::CurrentDate:
      return "current date";
    case Kind::CurrentTime:
      return "current time";
    case Kind::CurrentTimestamp:
      return "current timestamp";
    case Kind::Expression:
      break;
  }
  return "expression";
}

// Joins names with commas and no blanks: Id and LineNo give (Id,LineNo), and an empty list gives
// ().
std::string List(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  return "(" + list + ")";
}

}  // namespace

// Writes only the fields that mean something for the kind, so a stray length on a decimal is not
// compared. An unsigned 8-bit integer declared as tinyint gives "integer bits=8 unsigned
// [tinyint]".
std::string TypeText(const ColumnType& t) {
  std::string text = KindName(t.kind);
  switch (t.kind) {
    case TypeKind::Integer:
    case TypeKind::Float:
      text += " bits=" + std::to_string(t.bits) + (t.isUnsigned ? " unsigned" : "");
      break;
    case TypeKind::Decimal:
      text += " " + std::to_string(t.precision) + "," + std::to_string(t.scale);
      break;
    case TypeKind::Text:
    case TypeKind::Binary:
      text += " length=" + std::to_string(t.length) + (t.fixed ? " fixed" : "");
      break;
    case TypeKind::Time:
    case TypeKind::Timestamp:
      text += " fraction=" + std::to_string(t.fraction) + (t.withTimeZone ? " with zone" : "");
      break;
    case TypeKind::Enumeration:
      text += " " + List(t.labels);
      break;
    default:
      break;
  }
  return text + " [" + t.native + "]";
}

std::vector<std::string> DefinitionLines(const TableDefinition& table) {
  std::vector<std::string> lines{"table " + table.schema + "." + table.name};
  for (const ColumnDefinition& c : table.columns) {
    std::string line = "column " + c.name + ": " + TypeText(c.type);
    if (c.notNull) line += " not null";
    if (c.identity) line += " identity";
    // The angle brackets keep an empty text default, written "default text <>", apart from no
    // default, which adds nothing.
    if (c.defaultValue.kind != ColumnDefault::Kind::None)
      line += " default " + std::string(DefaultName(c.defaultValue.kind)) + " <" +
              c.defaultValue.text + ">";
    lines.push_back(line);
  }
  // A table without a primary key gets no line for it.
  if (table.primaryKey)
    lines.push_back("primary key " + table.primaryKey->name + " " +
                    List(table.primaryKey->columns));
  for (const KeyDefinition& key : table.uniques)
    lines.push_back("unique " + key.name + " " + List(key.columns));
  for (const IndexDefinition& index : table.indexes)
    lines.push_back(std::string(index.unique ? "unique index " : "index ") + index.name + " " +
                    List(index.columns));
  // An empty action shows as <> and an empty schema as a leading dot, so both are still compared.
  for (const ForeignKeyDefinition& key : table.foreignKeys)
    lines.push_back("foreign key " + key.name + " " + List(key.columns) + " -> " + key.refSchema +
                    "." + key.refTable + " " + List(key.refColumns) + " on delete <" +
                    key.onDelete + "> on update <" + key.onUpdate + ">");
  for (const std::string& item : table.notCopied) lines.push_back("not copied: " + item);
  return lines;
}

}  // namespace tarlic::test
