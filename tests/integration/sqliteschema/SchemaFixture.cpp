/*
 * Sets up a SQLite database for a schema test, opens it through connection slot 1 and turns what
 * the catalogue says about a table into text. SetUp builds the chain that the other members lean
 * on: the database, the slot connected to its URL, then the session around that slot. Exec sends
 * the DDL through the slot, Read looks the table up through the session, and DefinitionText
 * flattens the result for comparison.
 */
#include "SchemaFixture.h"

#include "util/Strings.h"

namespace tarlic::test {

namespace {

// Joins with a bare comma and no blank; an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

}  // namespace

// The source's own spelling closes the text in brackets, so an empty one still shows as "[]". A
// 32-bit unsigned integer spelt INT ends in " 32 unsigned [INT]" after its kind name.
std::string TypeText(const ColumnType& type) {
  std::string text = TypeKindName(type.kind);
  switch (type.kind) {
    case TypeKind::Integer:
      text += " " + std::to_string(type.bits) + (type.isUnsigned ? " unsigned" : "");
      break;
    case TypeKind::Decimal:
      text += "(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
      break;
    case TypeKind::Float:
      text += " " + std::to_string(type.bits);
      break;
    case TypeKind::Text:
    case TypeKind::Binary:
      text += " " + std::to_string(type.length) + (type.fixed ? " fixed" : "");
      break;
    case TypeKind::Time:
    case TypeKind::Timestamp:
      text += "(" + std::to_string(type.fraction) + ")" + (type.withTimeZone ? " tz" : "");
      break;
    case TypeKind::Enumeration:
      text += " " + Joined(type.labels);
      break;
    default:
      break;
  }
  return text + " [" + type.native + "]";
}

std::string DefinitionText(const TableDefinition& table) {
  // Indexed by the number of the default's kind, so the entries must stay in the order of
  // ColumnDefault::Kind. The ones that expect a text after them end in a blank.
  static const char* const kDefaults[] = {
      "", "number ", "text ", "current date", "current time", "current timestamp", "expression "};
  std::string text = "table " + table.schema + "." + table.name + "\n";
  for (const ColumnDefinition& c : table.columns) {
    text += "column " + c.name + ": " + TypeText(c.type) + (c.notNull ? " not null" : "") +
            (c.identity ? " identity" : "");
    if (c.defaultValue.kind != ColumnDefault::Kind::None)
      text += std::string(" default ") + kDefaults[static_cast<int>(c.defaultValue.kind)] +
              c.defaultValue.text;
    text += "\n";
  }
  if (table.primaryKey)
    text +=
        "primary key " + table.primaryKey->name + " (" + Joined(table.primaryKey->columns) + ")\n";
  for (const KeyDefinition& k : table.uniques)
    text += "unique " + k.name + " (" + Joined(k.columns) + ")\n";
  for (const IndexDefinition& i : table.indexes)
    text += std::string(i.unique ? "unique index " : "index ") + i.name + " (" + Joined(i.columns) +
            ")\n";
  for (const ForeignKeyDefinition& f : table.foreignKeys)
    text += "foreign key " + f.name + " (" + Joined(f.columns) + ") -> " + f.refSchema + "." +
            f.refTable + " (" + Joined(f.refColumns) + ") delete " + f.onDelete + " update " +
            f.onUpdate + "\n";
  for (const std::string& item : table.notCopied) text += "not copied: " + item + "\n";
  return text;
}

// When the base set-up leaves the test not ready, unit_ and session_ stay null, so Exec, Read and
// the accessors must not be used.
void SchemaTest::SetUp() {
  BackendTest::SetUp();
  if (!Ready()) return;
  database_ = B().Create(dir_, "schema");
  unit_ = &db_.Connect(1, database_->Url());
  session_ = std::make_unique<UnitSession>(*unit_);
}

void SchemaTest::Exec(const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) unit_->ExecSQL(sql);
}

TableDefinition SchemaTest::Read(const std::string& table) {
  const std::optional<CatalogTable> found = DialectOf(*unit_).FindTable(Session(), "", table);
  // Turns a missing table into an error with its name, before the empty optional is dereferenced.
  if (!found) throw std::runtime_error("no table " + table);
  return Schema().ReadTable(Session(), *found);
}

std::vector<const Backend*> SqliteBackends() {
  return {&BackendNamed("Sqlite"), &BackendNamed("OdbcSqlite")};
}

}  // namespace tarlic::test
