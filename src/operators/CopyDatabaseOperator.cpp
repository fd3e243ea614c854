// CopyDatabase.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dataset/Field.h"
#include "interpreter/Interpreter.h"
#include "move/BatchMover.h"
#include "move/MoveProgress.h"
#include "operators/CommaList.h"
#include "operators/MoveReport.h"
#include "operators/MoveTarget.h"
#include "operators/NamePattern.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "operators/StatementRun.h"
#include "operators/TableCopy.h"
#include "slots/DataModule.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// One table of the copy: as the source holds it, and as the destination holds it once it
// exists there.
struct TableCopyItem {
  CatalogTable source;
  TableDefinition definition;  // the source's, named as the destination creates it
  CatalogTable dest;
  bool created = false;
  // The destination's own definition, read after the rows are in: what it already has is
  // not made again, and its spelling of the names is what the later statements use.
  TableDefinition destDefinition;
};

struct CopyTotals {
  int64_t created = 0;
  int64_t kept = 0;
  int64_t rows = 0;
  int64_t problems = 0;
  int64_t notCopied = 0;
  int64_t notCreated = 0;
};

// The column of `columns` called `name`: spelt exactly so, else the one in another letter
// case (a plain name the destination created in its own case).
template <class Column>
const Column* NamedLike(const std::vector<Column>& columns, const std::string& name) {
  for (const Column& column : columns)
    if (column.name == name) return &column;
  for (const Column& column : columns)
    if (SameText(column.name, name)) return &column;
  return nullptr;
}

void AddWarning() {
  int32_t& warnings = CurrentSession().WarningCount;
  if (warnings < INT32_MAX) ++warnings;
}

// Gives the mover its own source back however the move ends.
class SourceScope {
 public:
  SourceScope(TDBMove& mover, TDataSet& query) : mover_(mover), saved_(mover.Source()) {
    mover_.SetSource(&query);
  }
  ~SourceScope() { mover_.SetSource(saved_); }
  SourceScope(const SourceScope&) = delete;
  SourceScope& operator=(const SourceScope&) = delete;

 private:
  TDBMove& mover_;
  TDataSet* saved_;
};

class DatabaseCopy {
 public:
  DatabaseCopy(int32_t sourceConnection, const std::string& include, const std::string& exclude)
      : source_(sourceConnection),
        dest_(OtherConnection(sourceConnection)),
        include_(SplitCommaList(include)),
        exclude_(SplitCommaList(exclude)) {}

  void Run() {
    SelectTables();
    for (TableCopyItem& table : tables_) CreateOrKeep(table);
    for (const std::string& sql : dest_.schema.BeforeRowsSQL())
      RunCopyStatement(dest_, "Connection " + std::to_string(dest_.connection), sql);
    for (TableCopyItem& table : tables_) MoveRows(table);
    for (TableCopyItem& table : tables_)
      table.destDefinition = dest_.schema.ReadTable(dest_.session, table.dest);
    for (TableCopyItem& table : tables_) AddKeysAndIndexes(table);
    for (TableCopyItem& table : tables_) AddForeignKeys(table);
    for (TableCopyItem& table : tables_) MoveIdentities(table);
    WriteSummary();
  }

 private:
  bool Wanted(const std::string& name) const {
    if (!include_.empty() && !MatchesAnyPattern(include_, name)) return false;
    return !MatchesAnyPattern(exclude_, name);
  }

  void SelectTables() {
    for (const CatalogTable& table : source_.schema.UserTables(source_.session)) {
      if (!Wanted(table.name)) continue;
      TableCopyItem item;
      item.source = table;
      item.definition = AsCopied(source_.schema.ReadTable(source_.session, table), table.name);
      tables_.push_back(std::move(item));
    }
    // A view would be a table on the destination, filled once: it is named instead.
    for (const std::string& view : source_.dialect.UserViews(source_.session)) {
      if (!Wanted(view)) continue;
      WriteLog("Not copied: view " + view);
      ++totals_.notCopied;
    }
  }

  void CreateOrKeep(TableCopyItem& table) {
    const std::string& name = table.definition.name;
    std::optional<CatalogTable> found = dest_.FindNamed(name);
    SchemaNotes notes;
    if (found) {
      LogKept(name, dest_.connection);
      ++totals_.kept;
    } else {
      // Secondary indexes, unique constraints and foreign keys come once the rows are in:
      // an index built once costs less than one kept up row by row, and a foreign key
      // would refuse rows whose referenced table is not filled yet.
      for (const std::string& sql : dest_.schema.CreateTableSQL(table.definition, false, notes))
        RunCopyStatement(dest_, "Table " + name, sql);
      found = dest_.FindNamed(name);
      if (!found)
        throw Error("Table " + name + " was created on connection " +
                    std::to_string(dest_.connection) + " but its catalogue does not show it");
      table.created = true;
      ++totals_.created;
    }
    table.dest = *found;
    totals_.notCopied += static_cast<int64_t>(LogLeftOut(name, table.definition.notCopied, notes));
  }

  // The rows of `table`, through the mover as BatchMove moves them: into a table made by
  // this copy appended, into one that was there by its key, so that a copy cut short and run
  // again completes what the first run left.
  void MoveRows(TableCopyItem& table) {
    const std::string& name = table.definition.name;
    TDBMove& mover = PrepareMover(source_.connection, dest_.connection,
                                  TMoveTable{dest_.TableSQL(table.dest), table.dest.reference});
    TDataSet& destination = *mover.Destination();
    destination.DescribeFields();

    // Each destination field takes the source column of its name; where the pairs are the
    // destination's first fields in order they go by position, which needs no name read
    // back through a field map.
    std::string columns;
    std::vector<std::string> fieldMap;
    bool byPosition = true;
    bool unpaired = false;
    for (int i = 0; i < destination.FieldCount(); ++i) {
      const std::string& field = destination.Fields(i).FieldName();
      const ColumnDefinition* column = NamedLike(table.definition.columns, field);
      if (!column) {
        unpaired = true;
        continue;
      }
      if (unpaired) byPosition = false;
      if (!columns.empty()) columns += ", ";
      columns += source_.dialect.QuoteName(column->name);
      fieldMap.push_back(field + "=" + column->name);
    }
    if (columns.empty())
      throw Error("Table " + name + ": no column of table " + table.dest.name + " on connection " +
                  std::to_string(dest_.connection) + " is a column of the source table");
    if (byPosition) fieldMap.clear();

    TBatchMode mode = batAppend;
    if (!table.created) {
      if (mover.KeyFields().empty())
        WriteLog("Note: " + name + ": the table has no key: its rows are appended");
      else
        mode = batAppendUpdate;
    }
    std::unique_ptr<TDataSet> query =
        source_.unit.PrepareQuery("select " + columns + " from " + source_.TableSQL(table.source));
    TMoveSettings settings = MoveSettingsOf(mode, false, "");
    settings.FieldMap = std::move(fieldMap);

    WriteLog("Copy " + table.source.name + " into " + table.dest.name);
    SetMoveLabel(table.dest.name, 0);
    TableDefinition named = table.definition;
    named.name = table.dest.name;
    const std::string where = "Table " + name;
    for (const std::string& sql : dest_.schema.IdentityValuesSQL(named, true))
      RunCopyStatement(dest_, where, sql);
    try {
      SourceScope scope(mover, *query);
      RunMove(mover, settings);
    } catch (...) {
      // The server allows its rows' own identity values for one table at a time: the next
      // statement of the script must not find this one's still allowed.
      try {
        for (const std::string& sql : dest_.schema.IdentityValuesSQL(named, false))
          dest_.unit.ExecSQL(sql);
      } catch (...) {
      }
      throw;
    }
    for (const std::string& sql : dest_.schema.IdentityValuesSQL(named, false))
      RunCopyStatement(dest_, where, sql);
    const TMoveResult& result = mover.Result();
    totals_.rows += result.AppendCount + result.UpdateCount;
    totals_.problems += static_cast<int64_t>(result.Problems.size());
  }

  // --- after the rows ---

  // The destination's name of the table copied from `source` (the name itself for a table
  // outside the copy).
  std::string DestTableName(const std::string& source) const {
    for (const TableCopyItem& table : tables_)
      if (table.source.name == source) return table.dest.name;
    return source;
  }
  const TableDefinition* DestDefinitionOf(const std::string& source) const {
    for (const TableCopyItem& table : tables_)
      if (table.source.name == source) return &table.destDefinition;
    return nullptr;
  }

  static std::vector<std::string> InColumnsOf(const TableDefinition* table,
                                              std::vector<std::string> columns) {
    if (!table) return columns;
    for (std::string& name : columns)
      if (const ColumnDefinition* column = NamedLike(table->columns, name)) name = column->name;
    return columns;
  }

  // The table named as the destination holds it, its columns too: the statements that add to
  // it must name what is there, in the case it is there in.
  static TableDefinition InDestinationNames(const TableCopyItem& table) {
    TableDefinition result = table.definition;
    result.name = table.dest.name;
    const TableDefinition* dest = &table.destDefinition;
    for (ColumnDefinition& column : result.columns)
      if (const ColumnDefinition* there = NamedLike(dest->columns, column.name))
        column.name = there->name;
    if (result.primaryKey)
      result.primaryKey->columns = InColumnsOf(dest, result.primaryKey->columns);
    for (KeyDefinition& key : result.uniques) key.columns = InColumnsOf(dest, key.columns);
    for (IndexDefinition& index : result.indexes) index.columns = InColumnsOf(dest, index.columns);
    for (ForeignKeyDefinition& key : result.foreignKeys)
      key.columns = InColumnsOf(dest, key.columns);
    return result;
  }

  static bool HasUnique(const TableDefinition& table, const std::vector<std::string>& columns) {
    if (table.primaryKey && SameTexts(table.primaryKey->columns, columns)) return true;
    for (const KeyDefinition& key : table.uniques)
      if (SameTexts(key.columns, columns)) return true;
    for (const IndexDefinition& index : table.indexes)
      if (index.unique && SameTexts(index.columns, columns)) return true;
    return false;
  }

  static bool HasIndex(const TableDefinition& table, const IndexDefinition& wanted) {
    if (wanted.unique) return HasUnique(table, wanted.columns);
    for (const IndexDefinition& index : table.indexes)
      if (SameTexts(index.columns, wanted.columns)) return true;
    return false;
  }

  static bool HasForeignKey(const TableDefinition& table, const ForeignKeyDefinition& wanted) {
    for (const ForeignKeyDefinition& key : table.foreignKeys)
      if (SameTexts(key.columns, wanted.columns) && SameText(key.refTable, wanted.refTable) &&
          SameTexts(key.refColumns, wanted.refColumns))
        return true;
    return false;
  }

  // A statement the destination refuses after the rows are in (a foreign key that rows of a
  // source without checks break, an index on values the destination holds as equal) leaves
  // the rows as they are: it is a warning of the run, and the copy goes on.
  template <class Step>
  void AfterRows(Step&& step) {
    try {
      step();
    } catch (const ConnectionLost&) {
      throw;
    } catch (const DatabaseError& e) {
      WriteLog(std::string("Not created: ") + e.what());
      ++totals_.notCreated;
      AddWarning();
    }
  }
  void RunAfterRows(const std::string& table, const std::string& sql) {
    AfterRows([&] { RunCopyStatement(dest_, "Table " + table, sql); });
  }

  void AddKeysAndIndexes(const TableCopyItem& item) {
    const TableDefinition table = InDestinationNames(item);
    const std::string& name = item.definition.name;
    for (const KeyDefinition& key : table.uniques)
      if (!HasUnique(item.destDefinition, key.columns))
        RunAfterRows(name, dest_.schema.AddUniqueSQL(table, key));
    for (const IndexDefinition& index : table.indexes)
      if (!HasIndex(item.destDefinition, index))
        RunAfterRows(name, dest_.schema.CreateIndexSQL(table, index));
  }

  void AddForeignKeys(const TableCopyItem& item) {
    TableDefinition table = InDestinationNames(item);
    for (ForeignKeyDefinition& key : table.foreignKeys) {
      key.refColumns = InColumnsOf(DestDefinitionOf(key.refTable), key.refColumns);
      key.refTable = DestTableName(key.refTable);
      if (HasForeignKey(item.destDefinition, key)) continue;
      // A server may add a foreign key in several statements (SQLite rewrites the table's
      // text): the table definition runs them itself.
      AfterRows([&] {
        try {
          LogCopyStatements(dest_.schema.AddForeignKey(dest_.session, table, key));
        } catch (...) {
          RethrowWithPrefix("Table " + item.definition.name + ": foreign key " + key.name + " (" +
                            JoinCommaList(key.columns) + ") references " + key.refTable + "\r\n");
        }
      });
    }
  }

  void MoveIdentities(const TableCopyItem& item) {
    for (const ColumnDefinition& column : item.destDefinition.columns)
      if (column.identity)
        LogCopyStatements(
            dest_.schema.SetIdentityAfterMax(dest_.session, item.destDefinition, column));
  }

  void WriteSummary() const {
    std::string line = "Copied " + std::to_string(tables_.size()) + " tables (" +
                       std::to_string(totals_.created) + " created, " +
                       std::to_string(totals_.kept) +
                       " kept as they were): " + std::to_string(totals_.rows) + " rows, " +
                       std::to_string(totals_.problems) + " problem rows, " +
                       std::to_string(totals_.notCopied) + " items not copied";
    if (totals_.notCreated > 0)
      line += ", " + std::to_string(totals_.notCreated) + " statements refused";
    WriteLog(line);
  }

  CopyEnd source_;
  CopyEnd dest_;
  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
  std::vector<TableCopyItem> tables_;
  CopyTotals totals_;
};

}  // namespace

void TOpCopyDatabase::Parse(int32_t connection) {
  Connection = connection;
  std::string token;
  if (!ReadToken(token)) return;
  Include = token;
  if (!ReadToken(token)) return;
  Exclude = token;
  ExpectEnd();
}

void TOpCopyDatabase::Execute() {
  DatabaseCopy(Connection, Include, Exclude).Run();
}

}  // namespace tarlic
