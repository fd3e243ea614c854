// MySQL and MariaDB table definitions: read from information_schema (every name inside a
// string constant, compared byte for byte), and created as utf8mb4 tables of the current
// database.
//
// The two servers' catalogues differ where it matters here: MariaDB writes a column's default
// as SQL (a text between quotes, a function call as written), MySQL writes a constant as its
// bare value and marks an expression with DEFAULT_GENERATED; MariaDB's json is a longtext that
// a check constraint named for the column holds to json_valid(). Index names are per table,
// foreign key names per database.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/MyColumns.h"
#include "dialect/MyNames.h"
#include "dialect/TableSchema.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

using my::Literal;

// ---- Reading ----

std::string Text(TDataSet& row, int i) {
  const TField& field = row.Fields(i);
  return field.IsNull() ? std::string() : field.AsString();
}

std::optional<std::string> MaybeText(TDataSet& row, int i) {
  const TField& field = row.Fields(i);
  if (field.IsNull()) return std::nullopt;
  return field.AsString();
}

int64_t Number(TDataSet& row, int i) {
  const TField& field = row.Fields(i);
  return field.IsNull() ? 0 : field.AsInteger();
}

// The catalogue column holds exactly `value` (its collation alone would match any case).
std::string Exactly(std::string_view column, std::string_view value) {
  return "cast(" + std::string(column) + " as binary) = cast(" + Literal(value) + " as binary)";
}

// The rows of `table` in a catalogue view with the given schema and table columns.
std::string OfTable(const CatalogTable& table, std::string_view schemaColumn,
                    std::string_view tableColumn) {
  const std::string schema = table.schema.empty() ? std::string("database()")
                                                  : "cast(" + Literal(table.schema) + " as binary)";
  return "cast(" + std::string(schemaColumn) + " as binary) = " + schema + " and " +
         Exactly(tableColumn, table.name);
}

bool IsMariadb(CatalogSession& session) {
  bool mariadb = false;
  ForEachRow(session, "select version()",
             [&](TDataSet& row) { mariadb = Text(row, 0).find("MariaDB") != std::string::npos; });
  return mariadb;
}

// The columns of the table's json check constraints, and every other check by name.
void ReadChecks(CatalogSession& session, const CatalogTable& table, bool mariadb,
                std::vector<std::string>& jsonColumns, std::vector<std::string>& notCopied) {
  // MySQL names a check per database and its view of them has no table; MariaDB names one
  // per table.
  const std::string sql =
      mariadb
          ? "select CONSTRAINT_NAME, CHECK_CLAUSE from information_schema.CHECK_CONSTRAINTS "
            "where " +
                OfTable(table, "CONSTRAINT_SCHEMA", "TABLE_NAME") +
                " order by cast(CONSTRAINT_NAME as binary)"
          : "select c.CONSTRAINT_NAME, c.CHECK_CLAUSE from information_schema.TABLE_CONSTRAINTS "
            "t join information_schema.CHECK_CONSTRAINTS c on c.CONSTRAINT_SCHEMA = "
            "t.CONSTRAINT_SCHEMA and c.CONSTRAINT_NAME = t.CONSTRAINT_NAME where "
            "t.CONSTRAINT_TYPE = 'CHECK' and " +
                OfTable(table, "t.TABLE_SCHEMA", "t.TABLE_NAME") +
                " order by cast(c.CONSTRAINT_NAME as binary)";
  ForEachRow(session, sql, [&](TDataSet& row) {
    const std::string name = Text(row, 0);
    if (mariadb && Text(row, 1) == "json_valid(" + my::QuoteIdent(name) + ")") {
      jsonColumns.push_back(name);
      return;
    }
    notCopied.push_back("check constraint " + name);
  });
}

std::vector<my::CatalogColumn> ReadColumns(CatalogSession& session, const CatalogTable& table) {
  std::vector<my::CatalogColumn> columns;
  ForEachRow(session,
             "select COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
             "CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, DATETIME_PRECISION, "
             "GENERATION_EXPRESSION from information_schema.COLUMNS where " +
                 OfTable(table, "TABLE_SCHEMA", "TABLE_NAME") + " order by ORDINAL_POSITION",
             [&](TDataSet& row) {
               my::CatalogColumn c;
               c.name = Text(row, 0);
               c.dataType = Text(row, 1);
               c.columnType = Text(row, 2);
               c.nullable = Text(row, 3) == "YES";
               c.defaultText = MaybeText(row, 4);
               c.extra = Text(row, 5);
               c.charLength = Number(row, 6);
               c.precision = Number(row, 7);
               c.scale = Number(row, 8);
               c.fraction = Number(row, 9);
               c.generation = Text(row, 10);
               columns.push_back(std::move(c));
             });
  return columns;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  for (const std::string& item : list)
    if (item == value) return true;
  return false;
}

// The extra's words after "on update", as the server wrote them.
std::string OnUpdate(const std::string& extra) {
  const size_t at = LowerCase(extra).find("on update ");
  return at == std::string::npos ? std::string() : extra.substr(at + 10);
}

void ReadColumnsInto(CatalogSession& session, const CatalogTable& table, bool mariadb,
                     TableDefinition& def) {
  std::vector<std::string> jsonColumns;
  std::vector<std::string> checks;
  ReadChecks(session, table, mariadb, jsonColumns, checks);
  for (const my::CatalogColumn& c : ReadColumns(session, table)) {
    ColumnDefinition column;
    column.name = c.name;
    column.type = my::TypeOfColumn(c, Contains(jsonColumns, c.name));
    column.notNull = !c.nullable;
    const std::string extra = LowerCase(c.extra);
    column.identity = extra.find("auto_increment") != std::string::npos;
    if (c.generation.empty()) {
      column.defaultValue = my::DefaultOfColumn(c, column.type, mariadb);
    } else {
      def.notCopied.push_back("generated column " + c.name + " (" + c.generation +
                              "): its values are copied");
    }
    const std::string onUpdate = OnUpdate(c.extra);
    if (!onUpdate.empty()) def.notCopied.push_back("column " + c.name + " ON UPDATE " + onUpdate);
    if (extra.find("invisible") != std::string::npos)
      def.notCopied.push_back("invisible column " + c.name + ": a move reading * leaves it out");
    if (column.type.kind == TypeKind::Other)
      def.notCopied.push_back("column " + c.name + " (" + c.columnType + ")");
    def.columns.push_back(std::move(column));
  }
  def.notCopied.insert(def.notCopied.end(), checks.begin(), checks.end());
}

struct IndexRow {
  std::string name;
  bool unique = false;
  std::vector<std::string> columns;
  // Why the index is not on plain columns ("fulltext", "a prefix of column c"); empty when it is.
  std::string unusual;
};

std::vector<IndexRow> ReadIndexes(CatalogSession& session, const CatalogTable& table) {
  std::vector<IndexRow> indexes;
  ForEachRow(session,
             "select INDEX_NAME, NON_UNIQUE, COLUMN_NAME, SUB_PART, INDEX_TYPE from "
             "information_schema.STATISTICS where " +
                 OfTable(table, "TABLE_SCHEMA", "TABLE_NAME") +
                 " order by INDEX_NAME <> 'PRIMARY', cast(INDEX_NAME as binary), SEQ_IN_INDEX",
             [&](TDataSet& row) {
               const std::string name = Text(row, 0);
               if (indexes.empty() || indexes.back().name != name) {
                 IndexRow index;
                 index.name = name;
                 index.unique = Number(row, 1) == 0;
                 const std::string kind = UpperCase(Text(row, 4));
                 if (kind == "FULLTEXT" || kind == "SPATIAL") index.unusual = LowerCase(kind);
                 indexes.push_back(std::move(index));
               }
               IndexRow& index = indexes.back();
               const std::optional<std::string> column = MaybeText(row, 2);
               if (!column) {
                 index.unusual = "an expression";
                 return;
               }
               if (!row.Fields(3).IsNull() && index.unusual.empty())
                 index.unusual = "a prefix of column " + *column;
               index.columns.push_back(*column);
             });
  return indexes;
}

std::string Rule(const std::string& rule) {
  return rule == "NO ACTION" ? std::string() : rule;
}

std::vector<ForeignKeyDefinition> ReadForeignKeys(CatalogSession& session,
                                                  const CatalogTable& table,
                                                  const std::string& schema) {
  std::vector<ForeignKeyDefinition> keys;
  ForEachRow(session,
             "select r.CONSTRAINT_NAME, r.UPDATE_RULE, r.DELETE_RULE, k.COLUMN_NAME, "
             "k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME from "
             "information_schema.REFERENTIAL_CONSTRAINTS r join "
             "information_schema.KEY_COLUMN_USAGE k on k.CONSTRAINT_SCHEMA = "
             "r.CONSTRAINT_SCHEMA and k.TABLE_NAME = r.TABLE_NAME and k.CONSTRAINT_NAME = "
             "r.CONSTRAINT_NAME where " +
                 OfTable(table, "r.CONSTRAINT_SCHEMA", "r.TABLE_NAME") +
                 " and k.REFERENCED_TABLE_NAME is not null order by "
                 "cast(r.CONSTRAINT_NAME as binary), k.ORDINAL_POSITION",
             [&](TDataSet& row) {
               const std::string name = Text(row, 0);
               if (keys.empty() || keys.back().name != name) {
                 ForeignKeyDefinition key;
                 key.name = name;
                 key.onUpdate = Rule(Text(row, 1));
                 key.onDelete = Rule(Text(row, 2));
                 const std::string refSchema = Text(row, 4);
                 if (refSchema != schema) key.refSchema = refSchema;
                 key.refTable = Text(row, 5);
                 keys.push_back(std::move(key));
               }
               keys.back().columns.push_back(Text(row, 3));
               keys.back().refColumns.push_back(Text(row, 6));
             });
  return keys;
}

// ---- Writing ----

size_t Characters(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The longest name the server takes, in characters.
constexpr size_t kMaxName = 64;

// `name` cut to the server's length: a longer one keeps its first characters and ends in a
// hash of the whole, so that two long names that begin alike stay apart and the same name is
// always shortened alike.
std::string Shortened(const std::string& name) {
  if (Characters(name) <= kMaxName) return name;
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tail = "_";
  for (int shift = 28; shift >= 0; shift -= 4) tail += kHex[(hash >> shift) & 15];
  std::string head;
  size_t characters = 0;
  for (size_t i = 0; i < name.size() && characters < kMaxName - tail.size();) {
    size_t step = 1;
    while (i + step < name.size() && (static_cast<unsigned char>(name[i + step]) & 0xC0) == 0x80)
      ++step;
    head += name.substr(i, step);
    i += step;
    ++characters;
  }
  return head + tail;
}

std::string Sized(const char* name, int64_t length) {
  return std::string(name) + "(" + std::to_string(length) + ")";
}

// Longer texts and byte strings than these go into the text and blob types, which do not
// count towards the 65535 bytes a row's columns may take together (a character of utf8mb4
// takes up to four).
constexpr int64_t kLongestVarchar = 4095;
constexpr int64_t kLongestVarbinary = 16383;

std::string TextType(int64_t length, bool fixed) {
  if (length <= 0) return "longtext";
  if (fixed && length <= 255) return Sized("char", length);
  if (length <= kLongestVarchar) return Sized("varchar", length);
  // Bytes each type holds, four to a character.
  if (length <= 65535 / 4) return "text";
  if (length <= 16777215 / 4) return "mediumtext";
  return "longtext";
}

std::string BinaryType(int64_t length, bool fixed) {
  if (length <= 0) return "longblob";
  if (fixed && length <= 255) return Sized("binary", length);
  if (length <= kLongestVarbinary) return Sized("varbinary", length);
  if (length <= 65535) return "blob";
  if (length <= 16777215) return "mediumblob";
  return "longblob";
}

std::string Fraction(const char* name, const ColumnType& type, std::string& note) {
  int fraction = type.fraction;
  if (fraction > 6) {
    note = std::string(name) + "(6) keeps microseconds, not " + std::to_string(fraction) +
           " digits of a second";
    fraction = 6;
  }
  if (fraction < 0) fraction = 0;
  return fraction == 0 ? std::string(name) : Sized(name, fraction);
}

// The decimal digits that a signed or unsigned integer of `bits` takes.
int DigitsOfBits(int bits, bool isUnsigned) {
  // log10(2) = 0.30103: the digits of 2^bits, rounded up.
  const int magnitude = isUnsigned ? bits : bits - 1;
  return static_cast<int>((static_cast<int64_t>(magnitude) * 30103 + 99999) / 100000);
}

bool IsTextKind(TypeKind kind) {
  return kind == TypeKind::Text || kind == TypeKind::Enumeration || kind == TypeKind::Uuid ||
         kind == TypeKind::Interval || kind == TypeKind::Other || kind == TypeKind::Json;
}

// The default of `column`, created as `createdType`, as written after DEFAULT; empty with a
// note where it is not kept.
std::string DefaultSQL(const ColumnDefinition& column, const std::string& createdType,
                       std::string& note) {
  const ColumnDefault& value = column.defaultValue;
  const ColumnType& type = column.type;
  switch (value.kind) {
    case ColumnDefault::Kind::None:
      return {};
    case ColumnDefault::Kind::Number:
      if (my::IsNumberText(value.text)) return value.text;
      break;
    case ColumnDefault::Kind::Text:
      if (type.kind == TypeKind::Boolean) {
        const std::string lower = LowerCase(value.text);
        if (lower == "true" || lower == "t" || lower == "1" || lower == "y") return "1";
        if (lower == "false" || lower == "f" || lower == "0" || lower == "n") return "0";
        break;
      }
      if ((type.kind == TypeKind::Integer || type.kind == TypeKind::Decimal ||
           type.kind == TypeKind::Float) &&
          !my::IsNumberText(value.text))
        break;
      // The json, text and blob types take no constant default on MySQL, only an expression
      // (MariaDB takes both).
      if (createdType.ends_with("text") || createdType.ends_with("blob") || createdType == "json")
        return "(" + my::ColumnLiteral(value.text) + ")";
      return my::ColumnLiteral(value.text);
    case ColumnDefault::Kind::CurrentTimestamp:
      if (type.kind == TypeKind::Timestamp) {
        const int fraction = std::min(type.fraction, 6);
        return fraction > 0 ? Sized("current_timestamp", fraction) : "current_timestamp";
      }
      if (type.kind == TypeKind::Date) return "(curdate())";
      break;
    case ColumnDefault::Kind::CurrentDate:
      if (type.kind == TypeKind::Date || type.kind == TypeKind::Timestamp) return "(curdate())";
      break;
    case ColumnDefault::Kind::CurrentTime:
      if (type.kind == TypeKind::Time) {
        const int fraction = std::min(type.fraction, 6);
        return fraction > 0 ? "(" + Sized("curtime", fraction) + ")" : "(curtime())";
      }
      break;
    case ColumnDefault::Kind::Expression:
      break;
  }
  const std::string shown =
      value.text.empty() ? std::string("the current date or time") : value.text;
  note = column.name + ": default " + shown + " not copied";
  return {};
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// The server drops the blanks at the end of a label, and under the table's collation, blind
// to case and accents, takes "a" and "A" (or "e" and "é") for one label: such labels are kept
// apart by a binary collation, and labels that end in a blank by a varchar that holds every
// label.
std::string EnumerationSQL(const std::vector<std::string>& labels, std::string& note) {
  size_t longest = 1;
  bool blankEnd = false;
  bool twins = false;
  for (size_t i = 0; i < labels.size(); ++i) {
    longest = std::max(longest, Characters(labels[i]));
    if (!labels[i].empty() && labels[i].back() == ' ') blankEnd = true;
    if (Characters(labels[i]) != labels[i].size()) twins = true;  // accents: no cheap test
    for (size_t j = 0; j < i; ++j)
      if (labels[j] != labels[i] && LowerCase(labels[j]) == LowerCase(labels[i])) twins = true;
  }
  if (blankEnd) {
    const std::string sql = Sized("varchar", static_cast<int64_t>(longest));
    note = "an enumeration with a label that ends in a blank created as " + sql;
    return sql;
  }
  std::vector<std::string> quoted;
  for (const std::string& label : labels) quoted.push_back(my::ColumnLiteral(label));
  return "enum(" + Joined(quoted) + ")" + (twins ? " COLLATE utf8mb4_bin" : "");
}

}  // namespace

namespace {

class MysqlTableSchema final : public TableSchema {
 public:
  MysqlTableSchema() : TableSchema(MysqlDialect()) {}

  // A 0 written into an AUTO_INCREMENT column is taken for "the next value" unless the
  // session says otherwise: a copied row with the key 0 would arrive under another key.
  std::vector<std::string> BeforeRowsSQL() const override {
    return {"SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"};
  }

  std::vector<CatalogTable> UserTables(CatalogSession& session) const override {
    std::vector<CatalogTable> tables;
    ForEachRow(session,
               "select TABLE_SCHEMA, TABLE_NAME from information_schema.TABLES where "
               "TABLE_SCHEMA = database() and TABLE_TYPE in (" +
                   std::string(my::kTableTypes) + ") order by cast(TABLE_NAME as binary)",
               [&](TDataSet& row) {
                 CatalogTable table{Text(row, 0), Text(row, 1), {}};
                 table.reference =
                     dialect().QuoteName(table.schema) + "." + dialect().QuoteName(table.name);
                 tables.push_back(std::move(table));
               });
    return tables;
  }

  TableDefinition ReadTable(CatalogSession& session, const CatalogTable& table) const override {
    TableDefinition def;
    def.schema = table.schema;
    def.name = table.name;
    try {
      if (def.schema.empty())
        ForEachRow(session, "select database()", [&](TDataSet& row) { def.schema = Text(row, 0); });
      const bool mariadb = IsMariadb(session);
      ReadColumnsInto(session, table, mariadb, def);
      if (def.columns.empty()) throw Error("the catalogue has no columns of it");
      def.foreignKeys = ReadForeignKeys(session, table, def.schema);
      for (IndexRow& index : ReadIndexes(session, table)) {
        if (!index.unusual.empty()) {
          def.notCopied.push_back("index " + index.name + " (" + index.unusual + ")");
        } else if (index.name == "PRIMARY") {
          // The server names every primary key so: no name of the table's own.
          def.primaryKey = KeyDefinition{{}, std::move(index.columns)};
        } else if (index.unique) {
          def.uniques.push_back({std::move(index.name), std::move(index.columns)});
        } else if (!BacksForeignKey(def, index)) {
          def.indexes.push_back({std::move(index.name), std::move(index.columns), false});
        }
      }
      ForEachRow(session,
                 "select TABLE_TYPE, CREATE_OPTIONS from information_schema.TABLES where " +
                     OfTable(table, "TABLE_SCHEMA", "TABLE_NAME"),
                 [&](TDataSet& row) {
                   if (Text(row, 0) == "SYSTEM VERSIONED")
                     def.notCopied.push_back("system versioning (the rows' history)");
                   if (LowerCase(Text(row, 1)).find("partitioned") != std::string::npos)
                     def.notCopied.push_back("partitioning");
                 });
      ForEachRow(session,
                 "select TRIGGER_NAME from information_schema.TRIGGERS where " +
                     OfTable(table, "EVENT_OBJECT_SCHEMA", "EVENT_OBJECT_TABLE") +
                     " order by cast(TRIGGER_NAME as binary)",
                 [&](TDataSet& row) { def.notCopied.push_back("trigger " + Text(row, 0)); });
    } catch (const std::exception& e) {
      throw Error("Cannot read the definition of table " + table.name + ": " + e.what());
    }
    return def;
  }

  std::string ColumnTypeSQL(const ColumnType& type, std::string& note) const override {
    note.clear();
    switch (type.kind) {
      case TypeKind::Boolean:
        return "boolean";
      case TypeKind::Integer: {
        const char* name = type.bits <= 8    ? "tinyint"
                           : type.bits <= 16 ? "smallint"
                           : type.bits <= 24 ? "mediumint"
                           : type.bits <= 32 ? "int"
                           : type.bits <= 64 ? "bigint"
                                             : nullptr;
        if (name != nullptr) return std::string(name) + (type.isUnsigned ? " unsigned" : "");
        const int digits = DigitsOfBits(type.bits, type.isUnsigned);
        if (digits <= 65) return Sized("decimal", digits);
        note = "a " + std::to_string(type.bits) + "-bit integer created as decimal(65)";
        return "decimal(65)";
      }
      case TypeKind::Decimal: {
        if (type.precision <= 0) {
          note = "a decimal of any precision created as decimal(65,30)";
          return "decimal(65,30)";
        }
        int precision = type.precision;
        int scale = type.scale;
        if (precision > 65 || scale > 30) {
          scale = std::min(scale, 30);
          precision = std::min(precision, 65);
          note = "decimal(" + std::to_string(type.precision) + "," + std::to_string(type.scale) +
                 ") created as decimal(" + std::to_string(precision) + "," + std::to_string(scale) +
                 "), the widest this server has";
        }
        return "decimal(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
      }
      case TypeKind::Float:
        return type.bits > 0 && type.bits <= 32 ? "float" : "double";
      case TypeKind::Text:
        return TextType(type.length, type.fixed);
      case TypeKind::Binary:
        return BinaryType(type.length, type.fixed);
      case TypeKind::Date:
        return "date";
      case TypeKind::Time: {
        const std::string sql = Fraction("time", type, note);
        if (type.withTimeZone)
          note = "a time with a time zone created as " + sql + ": the zone is not kept" +
                 (note.empty() ? "" : "; " + note);
        return sql;
      }
      case TypeKind::Timestamp: {
        const std::string sql = Fraction("datetime", type, note);
        if (type.withTimeZone)
          note = "a timestamp with a time zone created as " + sql +
                 ": values keep their time as read, the zone is not kept" +
                 (note.empty() ? "" : "; " + note);
        return sql;
      }
      case TypeKind::Interval:
        note = "an interval created as varchar(100), its text";
        return "varchar(100)";
      case TypeKind::Uuid:
        // MySQL has no uuid type, and MariaDB only from 10.7: the text form holds every value.
        note = "a uuid created as char(36)";
        return "char(36)";
      case TypeKind::Json:
        return "json";
      case TypeKind::Enumeration: {
        if (type.labels.empty()) {
          note = "an enumeration without labels created as longtext";
          return "longtext";
        }
        return EnumerationSQL(type.labels, note);
      }
      case TypeKind::Other:
        note = (type.native.empty() ? std::string("a type of no kind") : type.native) +
               " created as longtext, its text";
        return "longtext";
    }
    return "longtext";
  }

  std::vector<std::string> CreateTableSQL(const TableDefinition& table, bool withUniques,
                                          SchemaNotes& notes) const override {
    std::vector<std::string> lines;
    std::vector<std::string> counterKeys;
    // The columns that lead a key created here: the server counts only such a column.
    std::vector<std::string> leading;
    if (table.primaryKey && !table.primaryKey->columns.empty())
      leading.push_back(table.primaryKey->columns.front());
    if (withUniques)
      for (const KeyDefinition& key : table.uniques)
        if (!key.columns.empty()) leading.push_back(key.columns.front());
    const std::vector<std::string> keyColumns = KeyColumns(table);
    for (const ColumnDefinition& column : table.columns) {
      const std::string name = CreatedName(dialect().Names(), column.name);
      std::string note;
      const std::optional<ColumnType> cut = CutForKey(table, column);
      const std::string type = ColumnTypeSQL(cut ? *cut : column.type, note);
      std::string sql = name + " " + type;
      if (cut)
        note = std::string(column.type.kind == TypeKind::Text ? "a text" : "a byte string") +
               " of a key created as " + type + ", the longest a key takes here";
      if (!note.empty()) notes.push_back(column.name + ": " + note);
      // A text in a key compares byte for byte, as it does on most servers: the default
      // collation, blind to case and accents, would refuse rows that differ only in those.
      if (IsTextKind(column.type.kind) && column.type.kind != TypeKind::Json &&
          Contains(keyColumns, column.name) && type.find(" COLLATE ") == std::string::npos)
        sql += " COLLATE utf8mb4_bin";
      if (column.notNull) sql += " NOT NULL";
      note.clear();
      const std::string defaultSql = DefaultSQL(column, type, note);
      if (!note.empty()) notes.push_back(note);
      if (!defaultSql.empty()) sql += " DEFAULT " + defaultSql;
      if (column.identity) {
        if (column.type.kind == TypeKind::Integer && column.type.bits <= 64) {
          sql += " AUTO_INCREMENT";
          if (!Contains(leading, column.name)) counterKeys.push_back("KEY (" + name + ")");
        } else {
          notes.push_back(column.name + ": identity not copied (only an integer counts here)");
        }
      }
      lines.push_back(std::move(sql));
    }
    if (table.primaryKey && !table.primaryKey->columns.empty())
      lines.push_back("PRIMARY KEY " + Columns(table.primaryKey->columns));
    if (withUniques)
      for (const KeyDefinition& key : table.uniques) lines.push_back(UniqueClause(table, key));
    lines.insert(lines.end(), counterKeys.begin(), counterKeys.end());
    std::string sql = "CREATE TABLE " + CreatedName(dialect().Names(), table.name) + " (\n  ";
    for (size_t i = 0; i < lines.size(); ++i) sql += (i == 0 ? "" : ",\n  ") + lines[i];
    sql += "\n) DEFAULT CHARSET=utf8mb4";
    return {sql};
  }

  std::string AddUniqueSQL(const TableDefinition& table, const KeyDefinition& key) const override {
    return "ALTER TABLE " + CreatedName(dialect().Names(), table.name) + " ADD " +
           UniqueClause(table, key);
  }

  std::string CreateIndexSQL(const TableDefinition& table,
                             const IndexDefinition& index) const override {
    return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
           ObjectName(index.name, "ix", table, index.columns) + " ON " +
           CreatedName(dialect().Names(), table.name) + " " + Columns(index.columns);
  }

  std::string AddForeignKeySQL(const TableDefinition& table,
                               const ForeignKeyDefinition& key) const override {
    std::string sql = "ALTER TABLE " + CreatedName(dialect().Names(), table.name) +
                      " ADD CONSTRAINT " + ObjectName(key.name, "fk", table, key.columns) +
                      " FOREIGN KEY " + Columns(key.columns) + " REFERENCES ";
    if (!key.refSchema.empty()) sql += dialect().QuoteName(key.refSchema) + ".";
    sql += CreatedName(dialect().Names(), key.refTable) + " " + Columns(key.refColumns);
    if (!key.onDelete.empty()) sql += " ON DELETE " + key.onDelete;
    if (!key.onUpdate.empty()) sql += " ON UPDATE " + key.onUpdate;
    return sql;
  }

  // The counter is set to one past the highest value; the server itself keeps it above every
  // value the table holds, so an empty table starts at 1.
  std::vector<std::string> SetIdentityAfterMax(CatalogSession& session,
                                               const TableDefinition& table,
                                               const ColumnDefinition& column) const override {
    const std::string name = CreatedName(dialect().Names(), table.name);
    std::optional<std::string> highest;
    // As text: an unsigned bigint may be past what a signed 64-bit number holds.
    const std::string query = "select cast(max(" + CreatedName(dialect().Names(), column.name) +
                              ") as char) from " + name;
    ForEachRow(session, query, [&](TDataSet& row) { highest = MaybeText(row, 0); });
    std::string next = "1";
    if (highest) {
      // An unsigned bigint may exceed int64: add one in decimal digits.
      next = *highest;
      bool negative = !next.empty() && next.front() == '-';
      if (negative) {
        next = "1";
      } else {
        int i = static_cast<int>(next.size()) - 1;
        while (i >= 0 && next[static_cast<size_t>(i)] == '9') next[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
          next.insert(next.begin(), '1');
        } else {
          ++next[static_cast<size_t>(i)];
        }
      }
    }
    const std::string alter = "ALTER TABLE " + name + " AUTO_INCREMENT = " + next;
    session.ExecSQL(alter);
    return {query, alter};
  }

 private:
  std::string Columns(const std::vector<std::string>& columns) const {
    std::vector<std::string> names;
    for (const std::string& column : columns)
      names.push_back(CreatedName(dialect().Names(), column));
    return "(" + Joined(names) + ")";
  }

  // The name of a created index or constraint: the source's, else (or where the server
  // would take none of it) "<prefix>_<table>_<columns joined by _>"; either cut to the
  // server's length as Shortened says.
  std::string ObjectName(const std::string& name, const char* prefix, const TableDefinition& table,
                         const std::vector<std::string>& columns) const {
    std::string chosen = name;
    if (chosen.empty() || chosen == "PRIMARY") {
      chosen = std::string(prefix) + "_" + table.name;
      for (const std::string& column : columns) chosen += "_" + column;
    }
    return CreatedName(dialect().Names(), Shortened(chosen));
  }

  std::string UniqueClause(const TableDefinition& table, const KeyDefinition& key) const {
    return "CONSTRAINT " + ObjectName(key.name, "uq", table, key.columns) + " UNIQUE " +
           Columns(key.columns);
  }

  // Whether the server takes `column` into a key only up to a length: a column of the
  // primary key or of a foreign key takes no text or blob type, nor more than 3072 bytes of a
  // column (768 characters of utf8mb4), while a unique constraint or an index takes any.
  static bool KeyBound(const TableDefinition& table, const ColumnDefinition& column) {
    if (table.primaryKey && Contains(table.primaryKey->columns, column.name)) return true;
    for (const ForeignKeyDefinition& key : table.foreignKeys)
      if (Contains(key.columns, column.name)) return true;
    return false;
  }

  // The type such a column is cut to, if it must be.
  static std::optional<ColumnType> CutForKey(const TableDefinition& table,
                                             const ColumnDefinition& column) {
    ColumnType type = column.type;
    const int64_t longest = type.kind == TypeKind::Text     ? 768
                            : type.kind == TypeKind::Binary ? 3072
                                                            : 0;
    if (longest == 0 || (type.length > 0 && type.length <= longest)) return std::nullopt;
    if (!KeyBound(table, column)) return std::nullopt;
    type.length = longest;
    type.fixed = false;
    return type;
  }

  // The columns of the keys, unique indexes and foreign keys that CreateTableSQL and the
  // later statements create.
  static std::vector<std::string> KeyColumns(const TableDefinition& table) {
    std::vector<std::string> columns;
    if (table.primaryKey) columns = table.primaryKey->columns;
    for (const KeyDefinition& key : table.uniques)
      columns.insert(columns.end(), key.columns.begin(), key.columns.end());
    for (const IndexDefinition& index : table.indexes)
      if (index.unique) columns.insert(columns.end(), index.columns.begin(), index.columns.end());
    // A foreign key's texts compare as the key's they refer to, or the server refuses it.
    for (const ForeignKeyDefinition& key : table.foreignKeys)
      columns.insert(columns.end(), key.columns.begin(), key.columns.end());
    return columns;
  }

  // The index the server made for a foreign key that had none: named for the key, on its
  // columns.
  static bool BacksForeignKey(const TableDefinition& def, const IndexRow& index) {
    for (const ForeignKeyDefinition& key : def.foreignKeys)
      if (key.name == index.name && key.columns == index.columns) return true;
    return false;
  }
};

}  // namespace

const TableSchema& MysqlSchema() {
  static const MysqlTableSchema schema;
  return schema;
}

}  // namespace tarlic
