// The statements of standard SQL that create a copy of a table with its keys, indexes and
// foreign keys, for the servers that write them alike (MS SQL Server, Oracle): each server
// gives its types, its column clauses and how it names what it creates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialect/NameRules.h"
#include "dialect/TableDefinition.h"
#include "dialect/TableSchema.h"

namespace tarlic {

struct CopySyntax {
  const NameRules& names;
  // Longest name the server takes, in bytes.
  size_t maxName;
  // Whether index names must be unique in the whole schema (constraint names always are on
  // these servers) rather than per table.
  bool indexNamesPerSchema;
  // What follows the type of an identity column, and of a column that takes nulls.
  std::string_view identity;
  std::string_view nullable;
  // A column's default clause (" DEFAULT ..."), empty for none; a default left out is noted.
  std::string (*defaultClause)(const ColumnDefinition& column, SchemaNotes& notes);
};

// Whether a column of `type` can be an identity: a whole number.
bool HoldsIdentity(const ColumnType& type);

// The table definitions of a server whose copies are created with these statements: CREATE
// TABLE with every column (its type, identity or default, NOT NULL), the primary key and the
// unique constraints; ALTER TABLE ... ADD CONSTRAINT for a unique or foreign key; CREATE
// INDEX.
class StandardCopySchema : public TableSchema {
 public:
  std::vector<std::string> CreateTableSQL(const TableDefinition& table, bool withUniques,
                                          SchemaNotes& notes) const override;
  std::string AddUniqueSQL(const TableDefinition& table, const KeyDefinition& key) const override;
  std::string CreateIndexSQL(const TableDefinition& table,
                             const IndexDefinition& index) const override;
  std::string AddForeignKeySQL(const TableDefinition& table,
                               const ForeignKeyDefinition& key) const override;

 protected:
  using TableSchema::TableSchema;
  virtual const CopySyntax& Syntax() const = 0;
  // The ON DELETE and ON UPDATE clauses of a foreign key that the server takes.
  virtual std::string ForeignKeyActions(const ForeignKeyDefinition& key) const = 0;
};

}  // namespace tarlic
