/*
 * Puts together, as text, the statements that create a copied table with its keys, indexes and
 * foreign keys; nothing is run here. Each method takes the server's wording and naming rules from
 * the subclass through Syntax() and passes what is new through ObjectName for a name and
 * CreatedName for its spelling. CreateTableSQL and AddUniqueSQL share one key clause, so a unique
 * constraint reads the same whether it is made with the table or added later.
 */
#include "dialect/CopyStatements.h"

#include "dialect/SchemaText.h"

namespace tarlic {

namespace {

std::string KeyName(const CopySyntax& syntax, const TableDefinition& table,
                    const KeyDefinition& key, std::string_view kind) {
  // The fixed true marks the name as unique in the schema, where CreateIndexSQL passes the
  // server's own rule for indexes.
  return CreatedName(syntax.names,
                     ObjectName(table.name, key.name, kind, key.columns, true, syntax.maxName));
}

std::string KeyClause(const CopySyntax& syntax, const TableDefinition& table,
                      const KeyDefinition& key, std::string_view kind, const char* what) {
  return "CONSTRAINT " + KeyName(syntax, table, key, kind) + " " + what + " (" +
         CreatedNameList(syntax.names, key.columns) + ")";
}

}  // namespace

bool HoldsIdentity(const ColumnType& type) {
  // A decimal counts only with scale 0: DECIMAL(10,0) can be an identity, DECIMAL(10,2) cannot.
  return type.kind == TypeKind::Integer || (type.kind == TypeKind::Decimal && type.scale == 0);
}

std::vector<std::string> StandardCopySchema::CreateTableSQL(const TableDefinition& table,
                                                            bool withUniques,
                                                            SchemaNotes& notes) const {
  const CopySyntax& syntax = Syntax();
  std::string sql = "CREATE TABLE " + CreatedName(syntax.names, table.name) + " (";
  bool first = true;
  for (const ColumnDefinition& column : table.columns) {
    if (!first) sql += ", ";
    first = false;
    // Fresh for each column, so that one column's note is not reported again for the next.
    std::string note;
    sql += CreatedName(syntax.names, column.name) + " " + ColumnTypeSQL(column.type, note);
    if (!note.empty()) notes.push_back("column " + column.name + ": " + note);
    // Identity and default exclude each other: a column that keeps its identity gets no default
    // clause. One whose type cannot hold an identity is noted and falls back to its default.
    if (column.identity && HoldsIdentity(column.type)) {
      sql += syntax.identity;
    } else {
      if (column.identity)
        notes.push_back("column " + column.name + ": identity of a " + column.type.native +
                        " not kept");
      sql += syntax.defaultClause(column, notes);
    }
    // Stands after the default because Oracle refuses a DEFAULT that follows the column's
    // constraint.
    sql += column.notNull ? std::string_view(" NOT NULL") : syntax.nullable;
  }
  if (table.primaryKey)
    sql += ", " + KeyClause(syntax, table, *table.primaryKey, "PK", "PRIMARY KEY");
  // Uniques left out here raise no note; the caller has to add them through AddUniqueSQL.
  if (withUniques)
    for (const KeyDefinition& key : table.uniques)
      sql += ", " + KeyClause(syntax, table, key, "UQ", "UNIQUE");
  return {sql + ")"};
}

std::string StandardCopySchema::AddUniqueSQL(const TableDefinition& table,
                                             const KeyDefinition& key) const {
  const CopySyntax& syntax = Syntax();
  return "ALTER TABLE " + CreatedName(syntax.names, table.name) + " ADD " +
         KeyClause(syntax, table, key, "UQ", "UNIQUE");
}

std::string StandardCopySchema::CreateIndexSQL(const TableDefinition& table,
                                               const IndexDefinition& index) const {
  const CopySyntax& syntax = Syntax();
  const std::string name = ObjectName(table.name, index.name, "IX", index.columns,
                                      syntax.indexNamesPerSchema, syntax.maxName);
  return std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
         CreatedName(syntax.names, name) + " ON " + CreatedName(syntax.names, table.name) + " (" +
         CreatedNameList(syntax.names, index.columns) + ")";
}

// The referenced schema, where the source names one, exists on the destination as it is.
std::string StandardCopySchema::AddForeignKeySQL(const TableDefinition& table,
                                                 const ForeignKeyDefinition& key) const {
  const CopySyntax& syntax = Syntax();
  const std::string name =
      ObjectName(table.name, key.name, "FK", key.columns, true, syntax.maxName);
  // The two column lists pair by position, so both keep the order of the definition. An empty
  // refSchema leaves the table unqualified, for the server to look up itself.
  return "ALTER TABLE " + CreatedName(syntax.names, table.name) + " ADD CONSTRAINT " +
         CreatedName(syntax.names, name) + " FOREIGN KEY (" +
         CreatedNameList(syntax.names, key.columns) + ") REFERENCES " +
         (key.refSchema.empty() ? std::string() : QuoteName(syntax.names, key.refSchema) + ".") +
         CreatedName(syntax.names, key.refTable) + " (" +
         CreatedNameList(syntax.names, key.refColumns) + ")" + ForeignKeyActions(key);
}

}  // namespace tarlic
