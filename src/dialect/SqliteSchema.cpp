// SQLite's table definitions: read from the pragma table functions and the CREATE TABLE text
// sqlite_master keeps, and created with declared types that SQLite's affinity rules and the
// program's own reading of declared names (SqliteDeclaredType) give back as the same type.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/SqlQuoting.h"
#include "dialect/SqliteColumnDefault.h"
#include "dialect/SqliteDeclaredType.h"
#include "dialect/SqliteTableText.h"
#include "dialect/TableSchema.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

bool SameNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameText(a[i], b[i])) return false;
  return true;
}

// The name of the first constraint of `declared` on `columns` (and `refTable`) not taken yet;
// empty for one SQLite named itself.
std::string DeclaredName(std::vector<SqliteTableText::Constraint>& declared,
                         const std::vector<std::string>& columns, const std::string& refTable) {
  for (SqliteTableText::Constraint& c : declared) {
    if (c.columns.empty() || !SameNames(c.columns, columns)) continue;
    if (!refTable.empty() && !SameText(c.refTable, refTable)) continue;
    c.columns.clear();  // taken
    return c.name;
  }
  return {};
}

std::string ForeignKeyAction(const std::string& action) {
  return SameText(action, "NO ACTION") ? std::string() : UpperCase(action);
}

std::string JoinedNames(const std::vector<std::string>& names, const char* separator) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += separator;
    out += name;
  }
  return out;
}

class SqliteTableSchema final : public TableSchema {
 public:
  SqliteTableSchema() : TableSchema(SqliteDialect()) {}

  std::vector<CatalogTable> UserTables(CatalogSession& session) const override {
    // pragma_table_list tells tables from the shadow tables of virtual ones; sqlite_master
    // keeps the order they were created in.
    std::vector<CatalogTable> tables;
    ForEachRow(session,
               "select m.name from sqlite_master m where m.type = 'table' and exists "
               "(select 1 from pragma_table_list t where t.schema = 'main' and t.name = m.name "
               "and t.type = 'table') and m.name not like 'sqlite\\_%' escape '\\' "
               "order by m.rowid",
               [&](TDataSet& row) {
                 const std::string name = row.Fields(0).AsString();
                 tables.push_back({std::string(), name, name});
               });
    return tables;
  }

  TableDefinition ReadTable(CatalogSession& session, const CatalogTable& table) const override {
    TableDefinition def;
    def.schema = table.schema;
    def.name = table.name;
    // A table without a schema is one of main (as FindTable and UserTables give it): named
    // so, since a pragma looks in temp first.
    const std::string schema = table.schema.empty() ? std::string("main") : table.schema;
    const std::string schemaArg = ", " + SqlStringLiteral(schema);
    const std::string args = SqlStringLiteral(table.name) + schemaArg;
    const std::string master = dialect().QuoteName(schema) + ".sqlite_master";

    std::string createText;
    bool found = false;
    ForEachRow(session,
               "select sql from " + master +
                   " where type = 'table' and name = " + SqlStringLiteral(table.name),
               [&](TDataSet& row) {
                 found = true;
                 createText = row.Fields(0).AsString();
               });
    if (!found) throw Error("table \"" + table.name + "\" is not in the catalogue of SQLite");
    SqliteTableText text = ReadSqliteTableText(createText);

    std::vector<std::pair<int64_t, std::string>> keyColumns;
    ForEachRow(session,
               "select name, type, \"notnull\", dflt_value, pk, hidden from pragma_table_xinfo(" +
                   args + ") order by cid",
               [&](TDataSet& row) {
                 ColumnDefinition column;
                 column.name = row.Fields(0).AsString();
                 if (row.Fields(5).AsInteger() != 0) {
                   // Generated columns: computed by the server, never written by a copy.
                   def.notCopied.push_back("generated column " + column.name);
                   return;
                 }
                 column.type = SqliteColumnType(row.Fields(1).AsString());
                 column.notNull = row.Fields(2).AsInteger() != 0;
                 if (!row.Fields(3).IsNull())
                   column.defaultValue = ReadSqliteDefault(row.Fields(3).AsString());
                 if (const int64_t pk = row.Fields(4).AsInteger(); pk > 0)
                   keyColumns.emplace_back(pk, column.name);
                 def.columns.push_back(std::move(column));
               });

    bool keyIndex = false;  // a primary key of its own index: not the rowid
    ReadIndexes(session, args, schemaArg, text, def, keyIndex);

    if (!keyColumns.empty()) {
      std::sort(keyColumns.begin(), keyColumns.end());
      KeyDefinition key{text.primaryKeyName, {}};
      for (const auto& [position, name] : keyColumns) key.columns.push_back(name);
      def.primaryKey = std::move(key);
      // INTEGER PRIMARY KEY names the rowid, which SQLite fills with the next number when a
      // row gives none (AUTOINCREMENT or not), and which never holds NULL.
      if (keyColumns.size() == 1 && !keyIndex) {
        for (ColumnDefinition& column : def.columns) {
          if (column.name != keyColumns[0].second) continue;
          if (SameText(Trim(column.type.native), "INTEGER")) {
            column.identity = true;
            column.notNull = true;
          }
        }
      }
    }

    ReadForeignKeys(session, args, schemaArg, text, def);

    // BINARY is how every other server compares by default; any other collation is SQLite's.
    for (const SqliteTableText::Collation& collation : text.collations)
      if (!SameText(collation.name, "BINARY"))
        def.notCopied.push_back("collation " + collation.name + " of column " + collation.column);
    for (const SqliteTableText::Check& check : text.checks)
      def.notCopied.push_back("check constraint " + (check.name.empty() ? check.text : check.name));
    ForEachRow(
        session,
        "select name from " + master + " where type = 'trigger' and tbl_name = " +
            SqlStringLiteral(table.name) + " collate nocase order by name",
        [&](TDataSet& row) { def.notCopied.push_back("trigger " + row.Fields(0).AsString()); });
    return def;
  }

  std::string ColumnTypeSQL(const ColumnType& type, std::string& note) const override {
    return SqliteDeclaredTypeOf(type, note);
  }

  std::vector<std::string> CreateTableSQL(const TableDefinition& table, bool withUniques,
                                          SchemaNotes& notes) const override {
    const NameRules& rules = dialect().Names();
    // The one column SQLite numbers itself: its only primary key column, as the rowid.
    const ColumnDefinition* rowid = nullptr;
    for (const ColumnDefinition& column : table.columns) {
      if (!column.identity) continue;
      if (rowid == nullptr && table.primaryKey && table.primaryKey->columns.size() == 1 &&
          table.primaryKey->columns[0] == column.name) {
        rowid = &column;
      } else {
        notes.push_back("column " + column.name +
                        ": identity not kept (SQLite numbers only a table's one primary key "
                        "column)");
      }
    }

    std::string sql = "create table " + CreatedName(rules, table.name) + " (";
    bool first = true;
    for (const ColumnDefinition& column : table.columns) {
      if (!first) sql += ", ";
      first = false;
      sql += CreatedName(rules, column.name) + " ";
      if (&column == rowid) {
        // Only a column declared INTEGER is the rowid; AUTOINCREMENT keeps numbers of rows
        // deleted from being given again, as the identities of other servers do.
        sql += "INTEGER not null";
        if (!table.primaryKey->name.empty())
          sql += " constraint " + CreatedName(rules, table.primaryKey->name);
        sql += " primary key autoincrement";
        if (column.type.kind == TypeKind::Integer && column.type.isUnsigned &&
            (column.type.bits == 0 || column.type.bits >= 64))
          notes.push_back("column " + column.name +
                          ": unsigned 64-bit identity created as INTEGER (values up to "
                          "9223372036854775807)");
        continue;
      }
      std::string note;
      sql += ColumnTypeSQL(column.type, note);
      if (!note.empty()) notes.push_back("column " + column.name + ": " + note);
      if (column.notNull) sql += " not null";
      if (column.defaultValue.kind != ColumnDefault::Kind::None) {
        std::string value;
        if (SqliteDefaultSQL(column.type, column.defaultValue, value))
          sql += " default " + value;
        else
          notes.push_back("column " + column.name + ": default " +
                          DefaultText(column.defaultValue) + " not copied");
      }
    }
    if (table.primaryKey && rowid == nullptr && !table.primaryKey->columns.empty())
      sql += ", " + ConstraintSQL(table.primaryKey->name, "primary key", table.primaryKey->columns);
    if (withUniques)
      for (const KeyDefinition& key : table.uniques)
        sql += ", " + ConstraintSQL(key.name, "unique", key.columns);
    sql += ")";
    return {sql};
  }

  // SQLite adds no constraint to a table after CREATE TABLE; a unique index holds its
  // columns unique the same way.
  std::string AddUniqueSQL(const TableDefinition& table, const KeyDefinition& key) const override {
    return IndexSQL(table, key.name, key.columns, true, "_key");
  }

  std::string CreateIndexSQL(const TableDefinition& table,
                             const IndexDefinition& index) const override {
    return IndexSQL(table, index.name, index.columns, index.unique, "_idx");
  }

  // ALTER TABLE of SQLite adds no foreign key. A foreign key changes nothing SQLite has
  // stored (it is checked as rows change, when foreign_keys is on), so the clause goes into
  // the table's text in sqlite_master, the way SQLite's manual gives for the schema changes
  // ALTER TABLE lacks; RESET reads the changed schema again. The tables created here end in
  // their closing parenthesis, where the clause goes. Three statements, as sqlite3 runs them.
  std::string AddForeignKeySQL(const TableDefinition& table,
                               const ForeignKeyDefinition& key) const override {
    std::string sql;
    for (const std::string& statement : ForeignKeyStatements(table, key))
      sql += (sql.empty() ? "" : "; ") + statement;
    return sql;
  }

  // The connection runs one statement at a time.
  std::vector<std::string> AddForeignKey(CatalogSession& session, const TableDefinition& table,
                                         const ForeignKeyDefinition& key) const override {
    std::string createText;
    ForEachRow(session,
               "select sql from sqlite_master where type = 'table' and name = " +
                   SqlStringLiteral(table.name) + " collate nocase",
               [&](TDataSet& row) { createText = row.Fields(0).AsString(); });
    while (!createText.empty() && createText.back() == ' ') createText.pop_back();
    if (createText.empty() || createText.back() != ')')
      throw Error("cannot add the foreign key " + (key.name.empty() ? key.refTable : key.name) +
                  " to table \"" + table.name +
                  "\": its CREATE TABLE text does not end in the parenthesis closing its columns");
    const std::vector<std::string> statements = ForeignKeyStatements(table, key);
    try {
      for (const std::string& sql : statements) session.ExecSQL(sql);
    } catch (...) {
      // The schema must not stay writable after a failed update; the update's failure is
      // the one to report.
      try {
        session.ExecSQL(statements.back());
      } catch (...) {
      }
      throw;
    }
    return statements;
  }

  // With AUTOINCREMENT the next number follows the highest one sqlite_sequence holds for the
  // table; without it, the highest rowid of the table, which needs nothing done.
  std::vector<std::string> SetIdentityAfterMax(CatalogSession& session,
                                               const TableDefinition& table,
                                               const ColumnDefinition& column) const override {
    std::string name;
    std::string createText;
    ForEachRow(session,
               "select name, sql from sqlite_master where type = 'table' and name = " +
                   SqlStringLiteral(table.name) + " collate nocase",
               [&](TDataSet& row) {
                 name = row.Fields(0).AsString();
                 createText = row.Fields(1).AsString();
               });
    if (name.empty()) throw Error("table \"" + table.name + "\" is not in the catalogue of SQLite");
    if (!ReadSqliteTableText(createText).autoincrement) return {};
    const std::vector<std::string> statements = {
        "delete from sqlite_sequence where name = " + SqlStringLiteral(name),
        "insert into sqlite_sequence (name, seq) select " + SqlStringLiteral(name) +
            ", coalesce(max(" + dialect().QuoteName(column.name) + "), 0) from main." +
            dialect().QuoteName(name),
    };
    for (const std::string& sql : statements) session.ExecSQL(sql);
    return statements;
  }

 private:
  std::vector<std::string> ForeignKeyStatements(const TableDefinition& table,
                                                const ForeignKeyDefinition& key) const {
    const NameRules& rules = dialect().Names();
    std::string clause = ", ";
    if (!key.name.empty()) clause += "constraint " + CreatedName(rules, key.name) + " ";
    clause +=
        "foreign key (" + Names(key.columns) + ") references " + CreatedName(rules, key.refTable);
    // No columns: the parent's primary key.
    if (!key.refColumns.empty()) clause += " (" + Names(key.refColumns) + ")";
    if (!key.onDelete.empty()) clause += " on delete " + LowerCase(key.onDelete);
    if (!key.onUpdate.empty()) clause += " on update " + LowerCase(key.onUpdate);
    clause += ")";
    return {"pragma writable_schema = on",
            "update sqlite_master set sql = substr(rtrim(sql), 1, length(rtrim(sql)) - 1) || " +
                SqlStringLiteral(clause) + " where type = 'table' and name = " +
                SqlStringLiteral(table.name) + " collate nocase and rtrim(sql) like '%)'",
            "pragma writable_schema = reset"};
  }

  std::string Names(const std::vector<std::string>& names) const {
    std::string out;
    for (const std::string& name : names) {
      if (!out.empty()) out += ", ";
      out += CreatedName(dialect().Names(), name);
    }
    return out;
  }

  std::string ConstraintSQL(const std::string& name, const char* kind,
                            const std::vector<std::string>& columns) const {
    std::string sql;
    if (!name.empty()) sql = "constraint " + CreatedName(dialect().Names(), name) + " ";
    return sql + kind + " (" + Names(columns) + ")";
  }

  // Index names are unique in a whole SQLite database, where other servers keep them per
  // table: the source's name stays when it begins with the table's name, as names unique
  // per schema usually do; any other gets the table's name in front, and an index without
  // a name is named for its table and columns, so that the same definition always gives the
  // same name.
  std::string IndexSQL(const TableDefinition& table, const std::string& sourceName,
                       const std::vector<std::string>& columns, bool unique,
                       const char* suffix) const {
    std::string name;
    if (sourceName.empty())
      name = table.name + "_" + JoinedNames(columns, "_") + suffix;
    else if (StartsWithText(sourceName, table.name))
      name = sourceName;
    else
      name = table.name + "_" + sourceName;
    const NameRules& rules = dialect().Names();
    return std::string(unique ? "create unique index " : "create index ") +
           CreatedName(rules, name) + " on " + CreatedName(rules, table.name) + " (" +
           Names(columns) + ")";
  }

  static std::string DefaultText(const ColumnDefault& value) {
    using Kind = ColumnDefault::Kind;
    if (value.kind == Kind::Text) return SqlStringLiteral(value.text);
    return value.text;
  }

  // Keys from pragma index_list: 'pk' backs the primary key, 'u' a unique constraint, 'c' an
  // index of CREATE INDEX; a partial index or one on an expression is not copied.
  void ReadIndexes(CatalogSession& session, const std::string& args, const std::string& schemaArg,
                   SqliteTableText& text, TableDefinition& def, bool& keyIndex) const {
    struct Index {
      std::string name;
      bool unique = false;
      std::string origin;
      bool partial = false;
      bool expression = false;
      std::vector<std::string> columns;
    };
    std::vector<Index> indexes;
    ForEachRow(session,
               "select il.name, il.\"unique\", il.origin, il.partial, ii.name from "
               "pragma_index_list(" +
                   args + ") il join pragma_index_info(il.name" + schemaArg +
                   ") ii order by il.seq desc, ii.seqno",
               [&](TDataSet& row) {
                 const std::string name = row.Fields(0).AsString();
                 if (indexes.empty() || indexes.back().name != name) {
                   Index index;
                   index.name = name;
                   index.unique = row.Fields(1).AsInteger() != 0;
                   index.origin = row.Fields(2).AsString();
                   index.partial = row.Fields(3).AsInteger() != 0;
                   indexes.push_back(std::move(index));
                 }
                 if (row.Fields(4).IsNull())
                   indexes.back().expression = true;
                 else
                   indexes.back().columns.push_back(row.Fields(4).AsString());
               });
    for (Index& index : indexes) {
      if (index.origin == "pk") {
        keyIndex = true;
      } else if (index.origin == "u") {
        def.uniques.push_back({DeclaredName(text.uniques, index.columns, {}), index.columns});
      } else if (index.partial) {
        def.notCopied.push_back("index " + index.name + " (partial)");
      } else if (index.expression) {
        def.notCopied.push_back("index " + index.name + " (an expression)");
      } else {
        def.indexes.push_back({index.name, std::move(index.columns), index.unique});
      }
    }
  }

  // Foreign keys, in the order they were declared (pragma foreign_key_list numbers them from
  // the last). One that names no parent columns refers to the parent's primary key.
  void ReadForeignKeys(CatalogSession& session, const std::string& args,
                       const std::string& schemaArg, SqliteTableText& text,
                       TableDefinition& def) const {
    std::vector<int64_t> ids;
    bool implicitParent = false;
    ForEachRow(session,
               "select id, \"table\", \"from\", \"to\", on_update, on_delete from "
               "pragma_foreign_key_list(" +
                   args + ") order by id desc, seq",
               [&](TDataSet& row) {
                 const int64_t id = row.Fields(0).AsInteger();
                 if (ids.empty() || ids.back() != id) {
                   ids.push_back(id);
                   ForeignKeyDefinition key;
                   key.refTable = row.Fields(1).AsString();
                   key.onUpdate = ForeignKeyAction(row.Fields(4).AsString());
                   key.onDelete = ForeignKeyAction(row.Fields(5).AsString());
                   def.foreignKeys.push_back(std::move(key));
                 }
                 ForeignKeyDefinition& key = def.foreignKeys.back();
                 key.columns.push_back(row.Fields(2).AsString());
                 if (row.Fields(3).IsNull())
                   implicitParent = true;
                 else
                   key.refColumns.push_back(row.Fields(3).AsString());
               });
    for (ForeignKeyDefinition& key : def.foreignKeys) {
      if (key.refColumns.empty() && implicitParent) {
        std::vector<std::pair<int64_t, std::string>> parentKey;
        ForEachRow(session,
                   "select pk, name from pragma_table_info(" + SqlStringLiteral(key.refTable) +
                       schemaArg + ") where pk > 0",
                   [&](TDataSet& row) {
                     parentKey.emplace_back(row.Fields(0).AsInteger(), row.Fields(1).AsString());
                   });
        std::sort(parentKey.begin(), parentKey.end());
        for (const auto& [position, name] : parentKey) key.refColumns.push_back(name);
      }
      key.name = DeclaredName(text.foreignKeys, key.columns, key.refTable);
    }
  }
};

}  // namespace

const TableSchema& SqliteSchema() {
  static const SqliteTableSchema schema;
  return schema;
}

}  // namespace tarlic
