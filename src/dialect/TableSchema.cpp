/*
 * Holds the behaviour a server's schema class falls back on where it overrides nothing, and the
 * free helpers around it. Listing tables and identity statements fall back to an empty list, while
 * the other defaults raise through RaiseNoSchema, naming what is unknown. AddForeignKey is built
 * on AddForeignKeySQL, so a subclass that overrides only the latter gets both. SchemaFor picks the
 * schema object for a server kind.
 */
#include "dialect/TableSchema.h"

#include <utility>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Being [[noreturn]], it lets the defaults below that return a value end in this call without a
// return statement.
[[noreturn]] void RaiseNoSchema(const char* what) {
  throw Error(std::string("this server's ") + what + " are not known to tarlic");
}

class NeutralSchema final : public TableSchema {
 public:
  NeutralSchema() : TableSchema(NeutralDialect()) {}
};

}  // namespace

const char* TypeKindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Boolean:
      return "Boolean";
    case TypeKind::Integer:
      return "Integer";
    case TypeKind::Decimal:
      return "Decimal";
    case TypeKind::Float:
      return "Float";
    case TypeKind::Text:
      return "Text";
    case TypeKind::Binary:
      return "Binary";
    case TypeKind::Date:
      return "Date";
    case TypeKind::Time:
      return "Time";
    case TypeKind::Timestamp:
      return "Timestamp";
    case TypeKind::Interval:
      return "Interval";
    case TypeKind::Uuid:
      return "Uuid";
    case TypeKind::Json:
      return "Json";
    case TypeKind::Enumeration:
      return "Enumeration";
    case TypeKind::Other:
      return "Other";
  }
  // Reached only by a value outside the enumeration; leaving out a default label lets compilers
  // warn when a new kind has no name here.
  return "?";
}

const char* DefaultKindName(ColumnDefault::Kind kind) {
  switch (kind) {
    case ColumnDefault::Kind::None:
      return "None";
    case ColumnDefault::Kind::Number:
      return "Number";
    case ColumnDefault::Kind::Text:
      return "Text";
    case ColumnDefault::Kind::CurrentDate:
      return "CurrentDate";
    case ColumnDefault::Kind::CurrentTime:
      return "CurrentTime";
    case ColumnDefault::Kind::CurrentTimestamp:
      return "CurrentTimestamp";
    case ColumnDefault::Kind::Expression:
      return "Expression";
  }
  return "?";
}

// Compares names exactly, letter case included. The pointer leads into `columns`, so it is valid
// only until that vector changes.
const ColumnDefinition* TableDefinition::Column(const std::string& name) const {
  for (const ColumnDefinition& column : columns)
    if (column.name == name) return &column;
  return nullptr;
}

std::vector<CatalogTable> TableSchema::UserTables(CatalogSession&) const {
  return {};
}

TableDefinition TableSchema::ReadTable(CatalogSession&, const CatalogTable&) const {
  RaiseNoSchema("table definitions");
}

std::string TableSchema::ColumnTypeSQL(const ColumnType&, std::string&) const {
  RaiseNoSchema("column types");
}

std::vector<std::string> TableSchema::CreateTableSQL(const TableDefinition&, bool,
                                                     SchemaNotes&) const {
  RaiseNoSchema("table definitions");
}

std::string TableSchema::AddUniqueSQL(const TableDefinition&, const KeyDefinition&) const {
  RaiseNoSchema("unique constraints");
}

std::string TableSchema::CreateIndexSQL(const TableDefinition&, const IndexDefinition&) const {
  RaiseNoSchema("indexes");
}

std::string TableSchema::AddForeignKeySQL(const TableDefinition&,
                                          const ForeignKeyDefinition&) const {
  RaiseNoSchema("foreign keys");
}

std::vector<std::string> TableSchema::AddForeignKey(CatalogSession& session,
                                                    const TableDefinition& table,
                                                    const ForeignKeyDefinition& key) const {
  // Built before anything runs: where AddForeignKeySQL raises, the session has executed nothing.
  std::string sql = AddForeignKeySQL(table, key);
  session.ExecSQL(sql);
  return {std::move(sql)};
}

std::vector<std::string> TableSchema::IdentityValuesSQL(const TableDefinition&, bool) const {
  return {};
}

std::vector<std::string> TableSchema::SetIdentityAfterMax(CatalogSession&, const TableDefinition&,
                                                          const ColumnDefinition&) const {
  RaiseNoSchema("identity columns");
}

std::string CreatedName(const NameRules& rules, const std::string& name) {
  // The name as the server folds it, when written unquoted.
  std::string folded = name;
  // With upper-case folding, "orders" is tested against "ORDERS", so a lower-case plain name still
  // goes unquoted and the server stores it in its own case. Under any other fold rule the name is
  // tested against itself.
  if (rules.fold == NameRules::Fold::Upper) folded = UpperCase(name);
  if (rules.fold == NameRules::Fold::Lower) folded = LowerCase(name);
  if (ReadsUnquotedAs(rules, name, folded)) return name;
  return QuoteName(rules, name);
}

const TableSchema& SchemaFor(TServerKind kind) {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; skUnknown lands here through the default branch.
  static const NeutralSchema neutral;
  switch (kind) {
    case skSQLite:
      return SqliteSchema();
    case skPostgreSQL:
      return PostgresSchema();
    case skMySQL:
      return MysqlSchema();
    case skInterbase:
      return FirebirdSchema();
    case skMSSQL:
      return MssqlSchema();
    case skOracle:
      return OracleSchema();
    default:
      return neutral;
  }
}

}  // namespace tarlic
