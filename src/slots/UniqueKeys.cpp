// The columns of a table's unique key, which a move into the table matches rows by: the
// first unique index or constraint in the order of the server's catalogue query.
#include "access/zvDBAccess.h"
#include "dataset/DataSet.h"
#include "slots/CatalogText.h"
#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Each query gives the table, the index or constraint name and one column name per row.
constexpr const char* kInterbaseKeySql =
    "select rdb$relation_name TableName, idx.rdb$index_name IndexName, ids.rdb$field_name "
    "FieldName\r\n"
    "from RDB$INDICES idx, RDB$INDEX_SEGMENTS ids\r\n"
    "where\r\n"
    "(ids.rdb$index_name = idx.rdb$index_name)\r\n"
    "and ((idx.rdb$index_inactive = 0) or (idx.rdb$index_inactive is null))\r\n"
    "and (idx.rdb$unique_flag = 1)\r\n"
    "and ((idx.rdb$system_flag = 0) or (idx.rdb$system_flag is null))\r\n"
    "and (rdb$relation_name = '%s')\r\n"
    "order by idx.rdb$index_name";

constexpr const char* kOracleKeySql =
    "SELECT CON.TABLE_NAME, CON.CONSTRAINT_NAME,\r\n"
    "  CAST(COL.COLUMN_NAME AS VARCHAR(32)) COLUMN_NAME, CON.CONSTRAINT_TYPE\r\n"
    "FROM SYS.ALL_CONSTRAINTS CON, SYS.ALL_CONS_COLUMNS COL\r\n"
    "WHERE\r\n"
    "  CON.OWNER = %s\r\n"
    "  AND (CON.R_OWNER = CON.OWNER OR CON.R_OWNER IS NULL)\r\n"
    "  AND CON.TABLE_NAME = '%s'\r\n"
    "  AND CON.CONSTRAINT_TYPE IN ('P', 'U')\r\n"
    "  AND CON.STATUS = 'ENABLED'\r\n"
    "  AND COL.OWNER = CON.OWNER\r\n"
    "  AND COL.CONSTRAINT_NAME = CON.CONSTRAINT_NAME\r\n"
    "ORDER BY CON.CONSTRAINT_TYPE, CON.TABLE_NAME, CON.CONSTRAINT_NAME";

constexpr const char* kMSSQLKeySql =
    "select t.name TableName, i.name IndexName, c.name FieldName\r\n"
    "from\r\n"
    "sys.tables t,\r\n"
    "sys.indexes i,\r\n"
    "sys.index_columns ic,\r\n"
    "sys.columns c\r\n"
    "where\r\n"
    "(t.object_id = i.object_id)\r\n"
    "and (i.is_unique = 1)\r\n"
    "and (ic.index_id = i.index_id) and (ic.object_id = t.object_id)\r\n"
    "and (c.column_id = ic.column_id) and (c.object_id = t.object_id)\r\n"
    "and (Upper(t.name) = Upper('%s'))";

std::string KeyQuery(const char* text, const std::string& table) {
  std::string sql = text;
  sql.replace(sql.find("%s"), 2, EscapeSqlQuotes(UpperCaseName(table)));
  return sql;
}

// The catalogue keeps the owner and the table name apart: "OWNER.TABLE" is looked up as
// owner OWNER and table TABLE; a name without an owner is looked up in the session's
// current schema.
std::string OracleKeyQuery(const std::string& table) {
  std::string owner = "(select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL)";
  std::string name = table;
  if (const auto dot = table.find('.'); dot != std::string::npos) {
    owner = SqlStringLiteral(UpperCaseName(std::string_view(table).substr(0, dot)));
    name = table.substr(dot + 1);
  }
  // The table's place comes after the owner's: fill it first, so that nothing the owner's
  // text holds is taken for a place.
  std::string sql = kOracleKeySql;
  sql.replace(sql.rfind("%s"), 2, EscapeSqlQuotes(UpperCaseName(name)));
  sql.replace(sql.find("%s"), 2, owner);
  return sql;
}

// The column names (third column) of the rows whose index name (second column) is that of
// the first row, joined by ",".
std::string FirstKeyColumns(TDataSet& rows) {
  std::string first;
  std::string result;
  bool haveFirst = false;
  for (; !rows.Eof(); rows.Next()) {
    const std::string index = rows.Fields(1).AsString();
    if (!haveFirst) {
      first = index;
      haveFirst = true;
    }
    if (index != first) continue;
    if (!result.empty()) result += ',';
    result += TrimTrailingBlanks(rows.Fields(2).AsString());
  }
  return result;
}

bool IsSqliteProtocol(std::string_view protocol) {
  return StartsWithText(protocol, "sqlite");
}

}  // namespace

std::string TMoveUnit::GetUniqueKeyFields(const std::string& table) {
  if (!Connected()) return {};
  std::string sql;
  switch (ServerKind()) {
    case skInterbase:
      sql = KeyQuery(kInterbaseKeySql, table);
      break;
    case skOracle:
      sql = OracleKeyQuery(table);
      break;
    case skMSSQL:
      sql = KeyQuery(kMSSQLKeySql, table);
      break;
    default:
      // SQLite has no catalogue tables of this shape, but a move into it needs the key as
      // much as a move into any other server.
      if (IsSqliteProtocol(Connection->Driver().protocol())) return GetSqliteUniqueKeyFields(table);
      return {};
  }
  TDataSet* rows = nullptr;
  if (!OpenQuery(sql, rows)) return {};
  return FirstKeyColumns(*rows);  // the tool query is left open
}

// The primary key when the table has one (an INTEGER PRIMARY KEY has no index of its own,
// so it is read from the table's columns), else the unique index with the lowest name that
// covers whole rows: partial indexes and indexes on expressions do not make a row unique.
std::string TMoveUnit::GetSqliteUniqueKeyFields(const std::string& table) {
  std::string schema;
  std::string name = table;
  if (const auto dot = table.find('.'); dot != std::string::npos) {
    schema = table.substr(0, dot);
    name = table.substr(dot + 1);
  }
  const std::string schemaArg = schema.empty() ? std::string() : ", " + SqlStringLiteral(schema);
  const std::string tableArg = SqlStringLiteral(name) + schemaArg;

  TDataSet* rows = nullptr;
  if (!OpenQuery("select name from pragma_table_info(" + tableArg + ") where pk > 0 order by pk",
                 rows))
    return {};
  std::string result;
  for (; !rows->Eof(); rows->Next()) {
    if (!result.empty()) result += ',';
    result += rows->Fields(0).AsString();
  }
  rows->Close();
  if (!result.empty()) return result;

  if (!OpenQuery("select il.name, ii.name from pragma_index_list(" + tableArg +
                     ") il, pragma_index_info(il.name" + schemaArg +
                     ") ii where il.\"unique\" = 1 and il.partial = 0 order by il.name, ii.seqno",
                 rows))
    return {};
  std::string index;
  bool usable = false;
  for (; !rows->Eof(); rows->Next()) {
    const std::string rowIndex = rows->Fields(0).AsString();
    if (rowIndex != index) {
      if (usable) break;  // the previous index was complete and usable
      index = rowIndex;
      usable = true;
      result.clear();
    }
    if (!usable) continue;
    if (rows->Fields(1).IsNull()) {
      usable = false;  // an expression in the index
      continue;
    }
    if (!result.empty()) result += ',';
    result += rows->Fields(1).AsString();
  }
  rows->Close();
  return usable ? result : std::string();
}

}  // namespace tarlic
