// Firebird 3's table definitions: read from the RDB$ tables (FirebirdTableReader.cpp) and
// created with its DDL.
//
// Created types hold every value of the source column where Firebird 3 has such a type.
// Where it has none (no unsigned 64-bit integer, no more than 18 decimal digits, no time
// zone, no uuid or json type, four digits of a second), the widest exact type is created and
// a note says so; a value that still does not fit is refused by the driver as its row's
// problem, never rounded.
//
// Names: tables and columns keep the source's (created unquoted when plain, quoted as
// written otherwise); one longer than Firebird 3's 31 bytes is an error naming it, since the
// rows are moved by those names. Constraint and index names are the database's own on
// Firebird, while some servers keep them per table (MySQL's index names and its PRIMARY,
// PostgreSQL's foreign keys): a source name that holds its table's name is kept as it is,
// any other is prefixed with the table's name, and a key without one is named
// PK_<table> / UQ_<table>_<columns> / IX_<table>_<columns> / FK_<table>_<columns>. A derived
// name over 31 bytes is cut to 22 bytes and ends in "_" and eight hex digits of a hash of the
// whole name, so that the same definition always gives the same name.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/FirebirdTableReader.h"
#include "dialect/SqlQuoting.h"
#include "dialect/TableSchema.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr size_t kMaxNameBytes = 31;
// VARCHAR and CHAR take at most 32765 and 32767 bytes: in UTF8, four bytes a character.
constexpr int64_t kMaxUtf8Chars = 8191;
constexpr int64_t kMaxVarBytes = 32765;
constexpr int64_t kMaxCharBytes = 32767;
constexpr int kMaxDigits = 18;
constexpr int kMaxFraction = 4;

constexpr const char* kUtf8 = " CHARACTER SET UTF8";
constexpr const char* kTextBlob = "BLOB SUB_TYPE TEXT CHARACTER SET UTF8";

uint32_t NameHash(std::string_view text) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// `name` cut to fit, ending at a whole UTF-8 character.
std::string Shortened(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  size_t keep = kMaxNameBytes - 9;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  char hash[10];
  std::snprintf(hash, sizeof hash, "_%08X", NameHash(name));
  return name.substr(0, keep) + hash;
}

int64_t Utf8Length(std::string_view text) {
  int64_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string Joined(const std::vector<std::string>& names, std::string_view separator) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += separator;
    text += name;
  }
  return text;
}

// The bytes a created column takes in a row, and the boundary it starts on.
struct Stored {
  int64_t bytes;
  int64_t align;
};

// `type` is one this file creates: VARCHAR and CHAR count four bytes a character in UTF8,
// one in OCTETS and ASCII; a blob is its 8-byte id in the row.
Stored StoredSize(const std::string& type) {
  const auto length = [&] { return std::stoll(type.substr(type.find('(') + 1)); };
  const int64_t perChar = type.find(kUtf8) != std::string::npos ? 4 : 1;
  if (StartsWithText(type, "VARCHAR(")) return {length() * perChar + 2, 2};
  if (StartsWithText(type, "CHAR(")) return {length() * perChar, 1};
  if (StartsWithText(type, "NUMERIC(")) {
    const int64_t digits = length();
    return digits <= 4 ? Stored{2, 2} : digits <= 9 ? Stored{4, 4} : Stored{8, 8};
  }
  if (type == "SMALLINT") return {2, 2};
  if (type == "INTEGER" || type == "FLOAT" || type == "DATE" || type == "TIME") return {4, 4};
  if (type == "BOOLEAN") return {1, 1};
  return {8, 8};  // BIGINT, DOUBLE PRECISION, TIMESTAMP, blobs
}

// Firebird keeps a row in at most 65535 bytes, laid out as the columns are declared after a
// bit for each column's NULL: the size it refuses a table for.
constexpr int64_t kMaxRowBytes = 65535;

int64_t RowBytes(const std::vector<std::string>& types) {
  int64_t offset = 4 * ((static_cast<int64_t>(types.size()) + 31) / 32);
  for (const std::string& type : types) {
    const Stored stored = StoredSize(type);
    offset = (offset + stored.align - 1) / stored.align * stored.align + stored.bytes;
  }
  return offset;
}

// Where the declared columns would not fit one row, the widest texts and byte strings become
// blobs, which hold every value as well, until the row fits.
void FitRow(const TableDefinition& table, std::vector<std::string>& types, SchemaNotes& notes) {
  while (RowBytes(types) > kMaxRowBytes) {
    size_t widest = types.size();
    int64_t most = 0;
    for (size_t i = 0; i < types.size(); ++i) {
      const bool string = StartsWithText(types[i], "VARCHAR(") || StartsWithText(types[i], "CHAR(");
      if (string && StoredSize(types[i]).bytes > most) {
        most = StoredSize(types[i]).bytes;
        widest = i;
      }
    }
    if (widest == types.size()) return;  // the server names the table it refuses
    const bool bytes = types[widest].find(" OCTETS") != std::string::npos;
    types[widest] = bytes ? "BLOB SUB_TYPE BINARY" : kTextBlob;
    notes.push_back("column " + table.columns[widest].name + ": created as " + types[widest] +
                    ", the row would be over Firebird's 65535 bytes");
  }
}

class FirebirdTableSchema final : public TableSchema {
 public:
  FirebirdTableSchema() : TableSchema(FirebirdDialect()) {}

  std::vector<CatalogTable> UserTables(CatalogSession& session) const override {
    return ReadFirebirdUserTables(session);
  }

  TableDefinition ReadTable(CatalogSession& session, const CatalogTable& table) const override {
    return ReadFirebirdTable(session, table);
  }

  std::string ColumnTypeSQL(const ColumnType& type, std::string& note) const override {
    switch (type.kind) {
      case TypeKind::Boolean:
        return "BOOLEAN";
      case TypeKind::Integer:
        return IntegerType(type, note);
      case TypeKind::Decimal:
        return DecimalType(type, note);
      case TypeKind::Float:
        return type.bits > 0 && type.bits <= 32 ? "FLOAT" : "DOUBLE PRECISION";
      case TypeKind::Text:
        return TextType(type, note);
      case TypeKind::Binary:
        return BinaryType(type, note);
      case TypeKind::Date:
        return "DATE";
      case TypeKind::Time:
        return TimeType("TIME", type, note);
      case TypeKind::Timestamp:
        return TimeType("TIMESTAMP", type, note);
      case TypeKind::Interval:
        note = "interval created as VARCHAR(100), its text form";
        return std::string("VARCHAR(100)") + kUtf8;
      case TypeKind::Uuid:
        note = "uuid created as CHAR(36), its text form";
        return "CHAR(36) CHARACTER SET ASCII";
      case TypeKind::Json:
        note = "json created as BLOB SUB_TYPE TEXT";
        return kTextBlob;
      case TypeKind::Enumeration: {
        int64_t longest = 1;
        for (const std::string& label : type.labels) longest = std::max(longest, Utf8Length(label));
        const std::string created = "VARCHAR(" + std::to_string(longest) + ")";
        note = "enumeration created as " + created;
        return created + kUtf8;
      }
      case TypeKind::Other:
        break;
    }
    note = (type.native.empty() ? std::string("a type of its own") : type.native) +
           " created as BLOB SUB_TYPE TEXT, its text form";
    return kTextBlob;
  }

  std::vector<std::string> CreateTableSQL(const TableDefinition& table, bool withUniques,
                                          SchemaNotes& notes) const override {
    std::vector<std::string> types;
    for (const ColumnDefinition& column : table.columns) {
      std::string note;
      types.push_back(ColumnTypeSQL(column.type, note));
      if (!note.empty()) notes.push_back("column " + column.name + ": " + note);
    }
    FitRow(table, types, notes);
    std::string sql = "CREATE TABLE " + TableName(table) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i)
      sql += (i ? ", " : "") + ColumnSQL(table, table.columns[i], types[i], notes);
    if (table.primaryKey && !table.primaryKey->columns.empty())
      sql += ", CONSTRAINT " + Name(KeyName(table, *table.primaryKey, "PK")) + " PRIMARY KEY (" +
             Columns(table.primaryKey->columns) + ")";
    if (withUniques)
      for (const KeyDefinition& key : table.uniques) sql += ", " + UniqueClause(table, key);
    return {sql + ")"};
  }

  std::string AddUniqueSQL(const TableDefinition& table, const KeyDefinition& key) const override {
    return "ALTER TABLE " + TableName(table) + " ADD " + UniqueClause(table, key);
  }

  std::string CreateIndexSQL(const TableDefinition& table,
                             const IndexDefinition& index) const override {
    const std::string name = Derived(table, index.name, "IX", index.columns);
    return std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + Name(name) +
           " ON " + TableName(table) + " (" + Columns(index.columns) + ")";
  }

  std::string AddForeignKeySQL(const TableDefinition& table,
                               const ForeignKeyDefinition& key) const override {
    // Firebird has no schemas: the referenced table is one of the same database. RESTRICT
    // is what Firebird does without an action.
    std::string sql = "ALTER TABLE " + TableName(table) + " ADD CONSTRAINT " +
                      Name(Derived(table, key.name, "FK", key.columns)) + " FOREIGN KEY (" +
                      Columns(key.columns) + ") REFERENCES " + Checked(key.refTable, "table") +
                      " (" + Columns(key.refColumns) + ")";
    if (!key.onDelete.empty() && key.onDelete != "RESTRICT") sql += " ON DELETE " + key.onDelete;
    if (!key.onUpdate.empty() && key.onUpdate != "RESTRICT") sql += " ON UPDATE " + key.onUpdate;
    return sql;
  }

  // The generator's value is moved by the difference from its current one: gen_id counts
  // the same on every Firebird version, where RESTART WITH gives the next value or the one
  // after it depending on the version.
  std::vector<std::string> SetIdentityAfterMax(CatalogSession& session,
                                               const TableDefinition& table,
                                               const ColumnDefinition& column) const override {
    const std::string tableSql = TableName(table);
    const std::string columnSql = Checked(column.name, "column");
    const std::string generator =
        FirebirdIdentityGenerator(session, CatalogName(table.name), CatalogName(column.name));
    if (generator.empty())
      throw Error("Column " + columnSql + " of table " + tableSql + " is no identity column");
    const std::string maxSql = "select max(" + columnSql + ") from " + tableSql;
    std::optional<int64_t> max;
    ForEachRow(session, maxSql, [&](TDataSet& row) { max = FirstInteger(row); });
    if (!max) return {maxSql};
    const std::string generatorSql = dialect().QuoteName(generator);
    const std::string currentSql = "select gen_id(" + generatorSql + ", 0) from RDB$DATABASE";
    std::optional<int64_t> current;
    ForEachRow(session, currentSql, [&](TDataSet& row) { current = FirstInteger(row); });
    std::vector<std::string> run{maxSql, currentSql};
    const auto step = [&](int64_t by) {
      run.push_back("select gen_id(" + generatorSql + ", " + std::to_string(by) +
                    ") from RDB$DATABASE");
      ForEachRow(session, run.back(), [](TDataSet&) {});
    };
    const int64_t now = current.value_or(0);
    // From near one end of the range to the other the step passes 64 bits: in steps that
    // each fit.
    __int128 left = static_cast<__int128>(*max) - now;
    do {
      const int64_t by = left > INT64_MAX    ? INT64_MAX
                         : left < -INT64_MAX ? -INT64_MAX
                                             : static_cast<int64_t>(left);
      step(by);
      left -= by;
    } while (left != 0);
    return run;
  }

 private:
  // A table or column name as SQL, when Firebird 3 can take it.
  std::string Checked(const std::string& name, const char* what) const {
    if (name.size() > kMaxNameBytes)
      throw Error("Firebird 3 takes names of at most 31 bytes: the " + std::string(what) + " " +
                  name + " has " + std::to_string(name.size()));
    return Name(name);
  }
  std::string Name(const std::string& name) const { return CreatedName(dialect().Names(), name); }
  std::string TableName(const TableDefinition& table) const { return Checked(table.name, "table"); }
  // The name the catalogue holds for a created name: a plain one as the server folds it.
  std::string CatalogName(const std::string& name) const {
    return Name(name) == name ? UpperCaseName(name) : name;
  }

  std::string Columns(const std::vector<std::string>& columns) const {
    std::string text;
    for (const std::string& column : columns) {
      if (!text.empty()) text += ", ";
      text += Checked(column, "column");
    }
    return text;
  }

  // The name of a constraint or index as the comment at the top of the file says.
  static std::string Derived(const TableDefinition& table, const std::string& source,
                             const char* prefix, const std::vector<std::string>& columns) {
    std::string name;
    if (!source.empty() &&
        UpperCaseName(source).find(UpperCaseName(table.name)) != std::string::npos)
      name = source;
    else if (!source.empty())
      name = table.name + "_" + source;
    else
      name = std::string(prefix) + "_" + table.name + "_" + Joined(columns, "_");
    return Shortened(name);
  }
  static std::string KeyName(const TableDefinition& table, const KeyDefinition& key,
                             const char* prefix) {
    // MySQL names every primary key PRIMARY.
    if (key.name.empty() || SameText(key.name, "PRIMARY"))
      return Shortened(std::string(prefix) + "_" + table.name);
    return Derived(table, key.name, prefix, key.columns);
  }

  std::string UniqueClause(const TableDefinition& table, const KeyDefinition& key) const {
    return "CONSTRAINT " + Name(Derived(table, key.name, "UQ", key.columns)) + " UNIQUE (" +
           Columns(key.columns) + ")";
  }

  std::string ColumnSQL(const TableDefinition& table, const ColumnDefinition& column,
                        const std::string& type, SchemaNotes& notes) const {
    std::string sql = Checked(column.name, "column") + " " + type;
    bool identity = false;
    if (column.identity) {
      // Firebird 3 numbers only exact types of scale 0.
      identity = column.type.kind == TypeKind::Integer ||
                 (column.type.kind == TypeKind::Decimal && column.type.scale == 0);
      if (identity)
        sql += " GENERATED BY DEFAULT AS IDENTITY";
      else
        notes.push_back("column " + column.name + ": identity not kept on a column of type " +
                        type);
    }
    const std::string defaultSql = DefaultSQL(column, type);
    if (!defaultSql.empty() && identity)
      notes.push_back("column " + column.name + ": default not copied to an identity column");
    else if (!defaultSql.empty())
      sql += " DEFAULT " + defaultSql;
    else if (column.defaultValue.kind == ColumnDefault::Kind::Expression)
      notes.push_back("column " + column.name + ": default (" + column.defaultValue.text +
                      ") not copied");
    const bool inKey = table.primaryKey &&
                       std::find(table.primaryKey->columns.begin(), table.primaryKey->columns.end(),
                                 column.name) != table.primaryKey->columns.end();
    if (column.notNull || inKey) sql += " NOT NULL";
    return sql;
  }

  // The default as Firebird reads it; empty for none and for one it cannot take as written.
  static std::string DefaultSQL(const ColumnDefinition& column, const std::string& type) {
    const ColumnDefault& value = column.defaultValue;
    const bool boolean = type == "BOOLEAN";
    switch (value.kind) {
      case ColumnDefault::Kind::None:
        return {};
      case ColumnDefault::Kind::Number:
        // A boolean kept as a number by its source (MySQL's tinyint(1) defaults).
        if (boolean) return value.text == "0" ? "FALSE" : value.text == "1" ? "TRUE" : "";
        return value.text;
      case ColumnDefault::Kind::Text:
        return SqlStringLiteral(value.text);
      case ColumnDefault::Kind::CurrentDate:
        return "CURRENT_DATE";
      case ColumnDefault::Kind::CurrentTime:
        return "CURRENT_TIME";
      case ColumnDefault::Kind::CurrentTimestamp:
        return "CURRENT_TIMESTAMP";
      case ColumnDefault::Kind::Expression:
        if (boolean && (SameText(value.text, "TRUE") || SameText(value.text, "FALSE")))
          return UpperCase(value.text);
        return {};
    }
    return {};
  }

  static std::string IntegerType(const ColumnType& type, std::string& note) {
    const int bits = type.bits > 0 ? type.bits : 64;
    // An unsigned type needs the next wider signed one.
    const int needed = type.isUnsigned ? bits + 1 : bits;
    if (needed <= 16) return "SMALLINT";
    if (needed <= 32) return "INTEGER";
    if (needed > 64)
      note =
          "unsigned 64-bit integer created as BIGINT: values above 9223372036854775807 do "
          "not fit";
    return "BIGINT";
  }

  static std::string DecimalType(const ColumnType& type, std::string& note) {
    int precision = type.precision;
    int scale = type.scale;
    if (scale < 0) {  // Oracle's NUMBER(5,-2): whole hundreds
      precision -= scale;
      scale = 0;
    }
    if (precision == 0) {
      // Any number of digits: as many as Firebird keeps, with room for a fraction.
      precision = kMaxDigits;
      if (scale == 0) scale = 6;
      note = "decimal of any number of digits created as NUMERIC(18," + std::to_string(scale) + ")";
    } else if (precision > kMaxDigits || scale > kMaxDigits) {
      // The fraction is kept whole where it can be: a value that loses digits before the
      // point is refused, one that lost digits after it would land rounded.
      scale = std::min(scale, kMaxDigits);
      note = "decimal of " + std::to_string(precision) + " digits created as NUMERIC(18," +
             std::to_string(scale) + "), which keeps " + std::to_string(kMaxDigits - scale) +
             " digits before the point";
      precision = kMaxDigits;
    }
    precision = std::max(precision, scale);
    return "NUMERIC(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
  }

  static std::string TextType(const ColumnType& type, std::string& note) {
    if (type.length <= 0) return kTextBlob;
    if (type.length > kMaxUtf8Chars) {
      note = "text of " + std::to_string(type.length) + " characters created as BLOB SUB_TYPE TEXT";
      return kTextBlob;
    }
    return std::string(type.fixed ? "CHAR(" : "VARCHAR(") + std::to_string(type.length) + ")" +
           kUtf8;
  }

  static std::string BinaryType(const ColumnType& type, std::string& note) {
    if (type.length <= 0) return "BLOB SUB_TYPE BINARY";
    if (type.length > (type.fixed ? kMaxCharBytes : kMaxVarBytes)) {
      note = "binary of " + std::to_string(type.length) + " bytes created as BLOB SUB_TYPE BINARY";
      return "BLOB SUB_TYPE BINARY";
    }
    return std::string(type.fixed ? "CHAR(" : "VARCHAR(") + std::to_string(type.length) +
           ") CHARACTER SET OCTETS";
  }

  static std::string TimeType(const char* name, const ColumnType& type, std::string& note) {
    std::string lost;
    if (type.fraction > kMaxFraction)
      lost = std::to_string(type.fraction) + " digits of a second kept to 4";
    if (type.withTimeZone)
      lost += std::string(lost.empty() ? "" : ", ") +
              "time zone not kept (Firebird 3 has none): the values as the source gives them";
    if (!lost.empty()) note = std::string(name) + ": " + lost;
    return name;
  }
};

}  // namespace

const TableSchema& FirebirdSchema() {
  static const FirebirdTableSchema schema;
  return schema;
}

}  // namespace tarlic
