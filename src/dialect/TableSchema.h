// What a server reads and writes of table definitions: its user tables, a table's columns,
// keys, indexes and foreign keys as a TableDefinition, the column types that hold every
// value of a source column, and the statements that create a copy of a table. One subclass
// per server kind, each in its own file (SqliteSchema.cpp, PostgresSchema.cpp, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialect/Dialect.h"
#include "dialect/TableDefinition.h"

namespace tarlic {

// What a created copy differs in from its source, for the log: "column NOTE: default
// (upper(x)) not copied", "column KIND: enumeration created as varchar(7)".
using SchemaNotes = std::vector<std::string>;

class TableSchema {
 public:
  virtual ~TableSchema() = default;

  // --- reading ---

  // The user's own base tables in the schema a name without one belongs to (never views,
  // system or temporary tables), in the catalogue's order.
  virtual std::vector<CatalogTable> UserTables(CatalogSession& session) const;
  // The definition of `table` (as FindTable or UserTables gave it). Raises an error naming
  // the table where the catalogue cannot be read.
  virtual TableDefinition ReadTable(CatalogSession& session, const CatalogTable& table) const;

  // --- writing ---

  // The column type of this server that holds every value of `type`: the same or a wider
  // range, never narrower; where none holds every value, the widest exact one, with a note.
  virtual std::string ColumnTypeSQL(const ColumnType& type, std::string& note) const;
  // The statements that create `table` (named `table.name`, created unquoted when it is a
  // plain name, quoted otherwise): its columns with their types, NOT NULL, defaults and
  // identity, its primary key, and its unique constraints when `withUniques`. Anything left
  // out or changed goes into `notes`.
  virtual std::vector<std::string> CreateTableSQL(const TableDefinition& table, bool withUniques,
                                                  SchemaNotes& notes) const;
  // The statement that adds the unique constraint `key` to the created `table`.
  virtual std::string AddUniqueSQL(const TableDefinition& table, const KeyDefinition& key) const;
  // The statement that creates the secondary index `index` of the created `table`.
  virtual std::string CreateIndexSQL(const TableDefinition& table,
                                     const IndexDefinition& index) const;
  // The statement that adds the foreign key `key` to the created `table`.
  virtual std::string AddForeignKeySQL(const TableDefinition& table,
                                       const ForeignKeyDefinition& key) const;
  // Adds the foreign key `key` to the created `table`; returns the statements run. By default
  // the one statement of AddForeignKeySQL; a server that adds no foreign key in a single
  // statement (SQLite) runs several.
  virtual std::vector<std::string> AddForeignKey(CatalogSession& session,
                                                 const TableDefinition& table,
                                                 const ForeignKeyDefinition& key) const;
  // The statements that ready the destination's session to take a copy's rows as they are,
  // run once before the rows are moved; none by default.
  virtual std::vector<std::string> BeforeRowsSQL() const { return {}; }
  // The statements that let the rows moved into the created `table` bring their own values
  // for its identity column (`on`: run on the destination's connection before the move), and
  // those that end it (after the move); none where the server takes such values anyway.
  virtual std::vector<std::string> IdentityValuesSQL(const TableDefinition& table, bool on) const;
  // Moves the identity (auto-increment, sequence) of `column` of the created `table` so that
  // its next value follows the highest value the column holds; returns the statements run.
  virtual std::vector<std::string> SetIdentityAfterMax(CatalogSession& session,
                                                       const TableDefinition& table,
                                                       const ColumnDefinition& column) const;

 protected:
  const Dialect& dialect() const { return dialect_; }
  explicit TableSchema(const Dialect& dialect) : dialect_(dialect) {}

 private:
  const Dialect& dialect_;
};

// A name as a created object takes it: a plain name (ASCII letters, digits, underscores,
// not starting with a digit, no reserved word of the server) as it stands, so that it
// takes the server's usual letter case and scripts can name it without quotes; any other
// quoted, exactly as written.
std::string CreatedName(const NameRules& rules, const std::string& name);

// The table definitions of a server kind; the neutral one (which reads nothing and creates
// nothing) for a kind without its own.
const TableSchema& SchemaFor(TServerKind kind);

const TableSchema& SqliteSchema();
const TableSchema& PostgresSchema();
const TableSchema& MysqlSchema();
const TableSchema& FirebirdSchema();
const TableSchema& MssqlSchema();
const TableSchema& OracleSchema();

}  // namespace tarlic
