// Oracle's table definitions: read from the SYS.ALL_ views of a schema, created with the
// server's own types. Text is created as NVARCHAR2, NCHAR and NCLOB, which hold every
// character whatever the database's character set is; integers as NUMBER of the digits their
// range has; identities as the identity columns of 12c.
#include <algorithm>
#include <set>
#include <string>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/CopyStatements.h"
#include "dialect/SchemaText.h"
#include "dialect/SqlQuoting.h"
#include "dialect/TableSchema.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Names of up to 128 bytes (12.2 and later).
constexpr size_t kMaxName = 128;
// NVARCHAR2 and NCHAR count UTF-16 code units: at most 2000 and 1000 of them in the 4000
// and 2000 bytes of a standard database; RAW holds 2000 bytes.
constexpr int64_t kMaxVaryingUnits = 2000;
constexpr int64_t kMaxFixedUnits = 1000;
constexpr int64_t kMaxRaw = 2000;
constexpr int kMaxFraction = 9;
constexpr int kMaxDigits = 38;

bool Yes(const TField& field) {
  const std::string text = Trimmed(field);
  return SameText(text, "YES") || SameText(text, "Y");
}

std::string Args(int64_t a) {
  return "(" + std::to_string(a) + ")";
}

// The fraction of a second in a type name such as "TIMESTAMP(6) WITH TIME ZONE".
int FractionIn(const std::string& type, int ifNone) {
  const size_t open = type.find('(');
  if (open == std::string::npos) return ifNone;
  return std::atoi(type.c_str() + open + 1);
}

// The column type of a row of ALL_TAB_COLS; none for a type no kind holds (object types,
// collections, BFILE, SDO_GEOMETRY and the other types a schema owns).
std::optional<ColumnType> TypeOf(TDataSet& row) {
  const std::string type = UpperCase(Trimmed(row.Fields(1)));
  const bool owned = !row.Fields(2).IsNull() && !Trimmed(row.Fields(2)).empty();
  const int64_t dataLength = IntegerOr(row.Fields(3), 0);
  const bool noPrecision = row.Fields(4).IsNull();
  const int precision = static_cast<int>(IntegerOr(row.Fields(4), 0));
  const bool noScale = row.Fields(5).IsNull();
  const int scale = static_cast<int>(IntegerOr(row.Fields(5), 0));
  const int64_t charLength = IntegerOr(row.Fields(6), 0);
  const bool byteSemantics = Trimmed(row.Fields(7)) == "B";

  ColumnType t;
  t.native = type;
  auto text = [&](int64_t length, bool fixed) {
    t.kind = TypeKind::Text;
    t.length = length;
    t.fixed = fixed;
  };
  if (type == "NUMBER") {
    t.kind = TypeKind::Decimal;
    if (noPrecision && noScale) return t;  // floating, any 38 digits
    // NUMBER(*,s) and INTEGER have the scale alone; a scale below zero rounds to tens,
    // hundreds...: the digits a value has; one above the precision leaves zeros after the
    // point: the places a value has.
    t.precision = noPrecision ? kMaxDigits : precision;
    t.scale = scale;
    t.native += noPrecision ? "(*," + std::to_string(scale) + ")"
                            : "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    if (t.scale < 0) {
      t.precision -= t.scale;
      t.scale = 0;
    }
    t.precision = std::max(t.precision, t.scale);
  } else if (type == "FLOAT") {
    // A decimal floating point number of binary precision: as NUMBER without one.
    t.kind = TypeKind::Decimal;
    t.native += Args(precision);
  } else if (type == "BINARY_FLOAT" || type == "BINARY_DOUBLE") {
    t.kind = TypeKind::Float;
    t.bits = type == "BINARY_FLOAT" ? 32 : 64;
  } else if (type == "VARCHAR2" || type == "CHAR") {
    text(byteSemantics ? dataLength : charLength, type == "CHAR");
    t.native += "(" + std::to_string(t.length) + (byteSemantics ? " BYTE)" : " CHAR)");
  } else if (type == "NVARCHAR2" || type == "NCHAR") {
    text(charLength, type == "NCHAR");
    t.native += Args(charLength);
  } else if (type == "CLOB" || type == "NCLOB" || type == "LONG" || type == "XMLTYPE") {
    text(0, false);
  } else if (type == "ROWID" || type == "UROWID") {
    text(type == "ROWID" ? 18 : dataLength, false);
  } else if (owned) {
    return std::nullopt;
  } else if (type == "RAW") {
    t.kind = TypeKind::Binary;
    t.length = dataLength;
    t.native += Args(dataLength);
  } else if (type == "BLOB" || type == "LONG RAW") {
    t.kind = TypeKind::Binary;
  } else if (type == "DATE") {
    // A date with the time of day to the second.
    t.kind = TypeKind::Timestamp;
    t.fraction = 0;
  } else if (type.starts_with("TIMESTAMP")) {
    t.kind = TypeKind::Timestamp;
    t.fraction = noScale ? FractionIn(type, 6) : scale;
    // WITH LOCAL TIME ZONE keeps the moment, shown in the session's zone.
    t.withTimeZone = type.ends_with("TIME ZONE");
  } else if (type.starts_with("INTERVAL")) {
    t.kind = TypeKind::Interval;
  } else if (type == "JSON") {
    t.kind = TypeKind::Json;
  } else if (type == "BOOLEAN") {
    t.kind = TypeKind::Boolean;
  } else {
    return std::nullopt;
  }
  return t;
}

// A default as ALL_TAB_COLS keeps it: the text as written, often with a line end after it.
ColumnDefault DefaultOf(const std::string& text) {
  using Kind = ColumnDefault::Kind;
  const std::string_view trimmed = Trim(text);
  const std::string upper = UpperCase(std::string(Unparenthesized(trimmed)));
  if (upper.empty() || upper == "NULL") return {};
  if (std::optional<ColumnDefault> constant = ConstantDefault(trimmed)) return *constant;
  if (upper == "TRUNC(SYSDATE)" || upper == "TRUNC(CURRENT_DATE)") return {Kind::CurrentDate, {}};
  // SYSDATE and CURRENT_DATE carry the time of day.
  for (const char* now :
       {"SYSDATE", "CURRENT_DATE", "SYSTIMESTAMP", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP"})
    if (upper == now || (upper.starts_with(now) && upper[std::string_view(now).size()] == '('))
      return {Kind::CurrentTimestamp, {}};
  return {Kind::Expression, std::string(trimmed)};
}

class OracleTableSchema final : public StandardCopySchema {
 public:
  OracleTableSchema() : StandardCopySchema(OracleDialect()) {}

  // Not temporary, secondary (of a domain index), nested, in the recycle bin, the overflow
  // or mapping part of an index-organized table, a materialized view's container or log.
  std::vector<CatalogTable> UserTables(CatalogSession& session) const override {
    const std::string owner = SqlStringLiteral(dialect().CurrentSchema(session));
    std::vector<CatalogTable> tables;
    ForEachRow(session,
               "select OWNER, TABLE_NAME from SYS.ALL_TABLES where OWNER = " + owner +
                   " and TEMPORARY = 'N' and SECONDARY = 'N' and NESTED = 'NO' and DROPPED = "
                   "'NO' and (IOT_TYPE is null or IOT_TYPE = 'IOT') and TABLE_NAME not in "
                   "(select MVIEW_NAME from SYS.ALL_MVIEWS where OWNER = " +
                   owner +
                   ") and TABLE_NAME not in (select LOG_TABLE from SYS.ALL_MVIEW_LOGS where "
                   "LOG_OWNER = " +
                   owner + ") order by TABLE_NAME",
               [&](TDataSet& row) {
                 const std::string schema = Trimmed(row.Fields(0));
                 const std::string name = Trimmed(row.Fields(1));
                 tables.push_back({schema, name, schema + "." + name});
               });
    return tables;
  }

  TableDefinition ReadTable(CatalogSession& session, const CatalogTable& table) const override {
    TableDefinition def;
    def.schema = table.schema.empty() ? dialect().CurrentSchema(session) : table.schema;
    def.name = table.name;
    const std::string where = "OWNER = " + SqlStringLiteral(def.schema) +
                              " and TABLE_NAME = " + SqlStringLiteral(def.name);
    ReadColumns(session, where, def);
    const std::set<std::string> keyIndexes = ReadConstraints(session, where, def);
    ReadChecks(session, where, def);
    ReadIndexes(session, def, keyIndexes);
    ForEachRow(
        session,
        "select TRIGGER_NAME from SYS.ALL_TRIGGERS where TABLE_" + where + " order by TRIGGER_NAME",
        [&](TDataSet& row) { def.notCopied.push_back("trigger " + Trimmed(row.Fields(0))); });
    return def;
  }

  std::string ColumnTypeSQL(const ColumnType& type, std::string& note) const override {
    note.clear();
    switch (type.kind) {
      case TypeKind::Boolean:
        // No boolean in the SQL of servers before 23ai.
        note = "boolean created as NUMBER(1)";
        return "NUMBER(1)";
      case TypeKind::Integer: {
        if (type.bits <= 64) return "NUMBER" + Args(IntegerDigits(type.bits, type.isUnsigned));
        note = std::to_string(type.bits) + "-bit integer created as NUMBER(38)";
        return "NUMBER(38)";
      }
      case TypeKind::Decimal:
        return DecimalSQL(type, note);
      case TypeKind::Float:
        return type.bits > 0 && type.bits <= 32 ? "BINARY_FLOAT" : "BINARY_DOUBLE";
      case TypeKind::Text:
        return TextSQL(type, note);
      case TypeKind::Binary:
        if (type.length > 0 && type.length <= kMaxRaw) return "RAW" + Args(type.length);
        return "BLOB";
      case TypeKind::Date:
        return "DATE";
      case TypeKind::Time: {
        // No type of a time of day: the interval since midnight holds every one.
        const std::string sql =
            "INTERVAL DAY(0) TO SECOND" + Args(KeptFraction(type, kMaxFraction, note));
        note = "time created as " + sql + (type.withTimeZone ? ", its time zone not kept" : "");
        return sql;
      }
      case TypeKind::Timestamp:
        return "TIMESTAMP" + Args(KeptFraction(type, kMaxFraction, note)) +
               (type.withTimeZone ? " WITH TIME ZONE" : "");
      case TypeKind::Interval:
        // An interval of months and days together fits neither interval type.
        note = "interval created as its text form, NVARCHAR2(100)";
        return "NVARCHAR2(100)";
      case TypeKind::Uuid:
        note = "uuid created as VARCHAR2(36)";
        return "VARCHAR2(36)";
      case TypeKind::Json:
        note = "json created as NCLOB";
        return "NCLOB";
      case TypeKind::Enumeration: {
        const int64_t units = LongestLabelUnits(type);
        const std::string sql = units <= kMaxVaryingUnits ? "NVARCHAR2" + Args(units) : "NCLOB";
        note = "enumeration created as " + sql;
        return sql;
      }
      case TypeKind::Other:
        break;
    }
    note = TextFormNote(type, "NCLOB");
    return "NCLOB";
  }

  // LIMIT VALUE: the server starts the identity after the highest value the column holds.
  std::vector<std::string> SetIdentityAfterMax(CatalogSession& session,
                                               const TableDefinition& table,
                                               const ColumnDefinition& column) const override {
    const NameRules& names = dialect().Names();
    const std::string sql = "ALTER TABLE " + CreatedName(names, table.name) + " MODIFY (" +
                            CreatedName(names, column.name) +
                            " GENERATED BY DEFAULT AS IDENTITY (START WITH LIMIT VALUE))";
    session.ExecSQL(sql);
    return {sql};
  }

 private:
  // Index names are unique in the whole schema here, as constraint names are. BY DEFAULT:
  // the rows moved in bring their own values.
  const CopySyntax& Syntax() const override {
    static const CopySyntax syntax{OracleDialect().Names(),
                                   kMaxName,
                                   true,
                                   " GENERATED BY DEFAULT AS IDENTITY",
                                   "",
                                   &DefaultSQL};
    return syntax;
  }

  // The server cascades or sets null on delete; on update it knows only what NO ACTION and
  // RESTRICT do (refuse), so other update actions are left to that.
  std::string ForeignKeyActions(const ForeignKeyDefinition& key) const override {
    std::string sql;
    if (key.onDelete == "CASCADE" || key.onDelete == "SET NULL")
      sql += " ON DELETE " + key.onDelete;
    return sql;
  }

  // Hidden columns (those of function-based indexes, unused ones) are the server's own.
  // DATA_DEFAULT is a LONG: it comes last, where ODBC drivers read long data.
  void ReadColumns(CatalogSession& session, const std::string& where, TableDefinition& def) const {
    ForEachRow(
        session,
        "select COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, "
        "DATA_SCALE, CHAR_LENGTH, CHAR_USED, NULLABLE, IDENTITY_COLUMN, VIRTUAL_COLUMN, "
        "DATA_DEFAULT from SYS.ALL_TAB_COLS where " +
            where + " and HIDDEN_COLUMN = 'NO' order by COLUMN_ID",
        [&](TDataSet& row) {
          ColumnDefinition column;
          column.name = Trimmed(row.Fields(0));
          std::optional<ColumnType> type = TypeOf(row);
          if (!type) {
            def.notCopied.push_back("column " + column.name + " (" + Trimmed(row.Fields(1)) + ")");
            return;
          }
          column.type = std::move(*type);
          column.notNull = Trimmed(row.Fields(8)) == "N";
          column.identity = Yes(row.Fields(9));
          const std::string defaultText =
              row.Fields(11).IsNull() ? std::string() : row.Fields(11).AsString();
          // A virtual column's expression is where a default would be.
          if (Yes(row.Fields(10)))
            def.notCopied.push_back("computed column " + column.name + " (" +
                                    std::string(Trim(defaultText)) + ")");
          else if (!column.identity)
            column.defaultValue = DefaultOf(defaultText);
          def.columns.push_back(std::move(column));
        });
    if (def.columns.empty() && def.notCopied.empty())
      throw Error("Table " + dialect().QuoteName(def.schema) + "." + dialect().QuoteName(def.name) +
                  " is not in the catalogue of Oracle");
  }

  // The primary key, the unique constraints and the foreign keys, one row per column in the
  // order of the key; the names of the indexes that back the keys come back.
  std::set<std::string> ReadConstraints(CatalogSession& session, const std::string& where,
                                        TableDefinition& def) const {
    std::set<std::string> keyIndexes;
    std::string current;
    ForEachRow(
        session,
        "select c.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, cc.COLUMN_NAME, c.INDEX_NAME, r.OWNER, "
        "r.TABLE_NAME, rc.COLUMN_NAME, c.DELETE_RULE from SYS.ALL_CONSTRAINTS c join "
        "SYS.ALL_CONS_COLUMNS cc on cc.OWNER = c.OWNER and cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
        "and cc.TABLE_NAME = c.TABLE_NAME left join SYS.ALL_CONSTRAINTS r on r.OWNER = c.R_OWNER "
        "and r.CONSTRAINT_NAME = c.R_CONSTRAINT_NAME left join SYS.ALL_CONS_COLUMNS rc on "
        "rc.OWNER = r.OWNER and rc.CONSTRAINT_NAME = r.CONSTRAINT_NAME and rc.POSITION = "
        "cc.POSITION where c." +
            where +
            " and c.CONSTRAINT_TYPE in ('P', 'U', 'R') order by c.CONSTRAINT_TYPE, "
            "c.CONSTRAINT_NAME, cc.POSITION",
        [&](TDataSet& row) {
          const std::string name = Trimmed(row.Fields(0));
          const std::string type = Trimmed(row.Fields(1));
          const std::string column = Trimmed(row.Fields(2));
          const bool starts = name != current;
          current = name;
          if (type == "R") {
            if (starts) {
              ForeignKeyDefinition key;
              key.name = name;
              key.refSchema = Trimmed(row.Fields(4));
              if (key.refSchema == def.schema) key.refSchema.clear();
              key.refTable = Trimmed(row.Fields(5));
              const std::string rule = Trimmed(row.Fields(7));
              if (rule == "CASCADE" || rule == "SET NULL") key.onDelete = rule;
              def.foreignKeys.push_back(std::move(key));
            }
            def.foreignKeys.back().columns.push_back(column);
            def.foreignKeys.back().refColumns.push_back(Trimmed(row.Fields(6)));
            return;
          }
          if (starts) {
            if (!row.Fields(3).IsNull()) keyIndexes.insert(Trimmed(row.Fields(3)));
            if (type == "P")
              def.primaryKey = KeyDefinition{name, {}};
            else
              def.uniques.push_back({name, {}});
          }
          (type == "P" ? *def.primaryKey : def.uniques.back()).columns.push_back(column);
        });
    return keyIndexes;
  }

  // The server keeps each NOT NULL as a check constraint '"COLUMN" IS NOT NULL': those are
  // the columns' own. SEARCH_CONDITION is a LONG, which no condition can test.
  void ReadChecks(CatalogSession& session, const std::string& where, TableDefinition& def) const {
    ForEachRow(session,
               "select CONSTRAINT_NAME, SEARCH_CONDITION from SYS.ALL_CONSTRAINTS where " + where +
                   " and CONSTRAINT_TYPE = 'C' order by CONSTRAINT_NAME",
               [&](TDataSet& row) {
                 const std::string condition = row.Fields(1).IsNull()
                                                   ? std::string()
                                                   : std::string(Trim(row.Fields(1).AsString()));
                 for (const ColumnDefinition& column : def.columns)
                   if (column.notNull && condition == "\"" + column.name + "\" IS NOT NULL") return;
                 def.notCopied.push_back("check constraint " + Trimmed(row.Fields(0)));
               });
  }

  void ReadIndexes(CatalogSession& session, TableDefinition& def,
                   const std::set<std::string>& keyIndexes) const {
    std::string current;
    bool copied = false;
    ForEachRow(
        session,
        "select i.INDEX_NAME, i.INDEX_TYPE, i.UNIQUENESS, c.COLUMN_NAME from SYS.ALL_INDEXES i "
        "join SYS.ALL_IND_COLUMNS c on c.INDEX_OWNER = i.OWNER and c.INDEX_NAME = i.INDEX_NAME "
        "where i.TABLE_OWNER = " +
            SqlStringLiteral(def.schema) + " and i.TABLE_NAME = " + SqlStringLiteral(def.name) +
            " order by i.INDEX_NAME, c.COLUMN_POSITION",
        [&](TDataSet& row) {
          const std::string name = Trimmed(row.Fields(0));
          if (name != current) {
            current = name;
            copied = false;
            const std::string type = Trimmed(row.Fields(1));
            if (keyIndexes.count(name) != 0 || type == "LOB" || type == "IOT - TOP") return;
            if (type.starts_with("FUNCTION-BASED")) {
              def.notCopied.push_back("index " + name + " (an expression)");
              return;
            }
            if (type != "NORMAL" && type != "NORMAL/REV" && type != "BITMAP") {
              def.notCopied.push_back("index " + name + " (" + type + ")");
              return;
            }
            copied = true;
            def.indexes.push_back({name, {}, Trimmed(row.Fields(2)) == "UNIQUE"});
          }
          if (copied) def.indexes.back().columns.push_back(Trimmed(row.Fields(3)));
        });
  }

  // NUMBER without a precision holds any 38 significant digits: all a decimal of any
  // precision can be given here.
  static std::string DecimalSQL(const ColumnType& type, std::string& note) {
    if (type.precision == 0) return "NUMBER";
    if (type.precision > kMaxDigits) {
      note = "decimal(" + std::to_string(type.precision) + "," + std::to_string(type.scale) +
             ") created as NUMBER (38 digits)";
      return "NUMBER";
    }
    if (type.scale == 0) return "NUMBER" + Args(type.precision);
    return "NUMBER(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
  }

  // As with nvarchar: a character beyond the Basic Multilingual Plane takes two units, so a
  // varying text of n characters takes 2n; a fixed one keeps n, which its padding needs.
  static std::string TextSQL(const ColumnType& type, std::string& note) {
    if (type.fixed && type.length > 0 && type.length <= kMaxFixedUnits)
      return "NCHAR" + Args(type.length);
    if (type.length > 0 && 2 * type.length <= kMaxVaryingUnits)
      return "NVARCHAR2" + Args(2 * type.length);
    if (type.fixed)
      note = "fixed text of " + std::to_string(type.length) + " characters created as NCLOB";
    return "NCLOB";
  }

  static std::string DefaultSQL(const ColumnDefinition& column, SchemaNotes& notes) {
    const ColumnDefault& value = column.defaultValue;
    const TypeKind kind = column.type.kind;
    using Kind = ColumnDefault::Kind;
    switch (value.kind) {
      case Kind::None:
        return {};
      case Kind::Number:
        return " DEFAULT " + value.text;
      case Kind::Text:
        if (kind == TypeKind::Boolean) {
          if (SameText(value.text, "true") || SameText(value.text, "t")) return " DEFAULT 1";
          if (SameText(value.text, "false") || SameText(value.text, "f")) return " DEFAULT 0";
        }
        // A text is read as a date or timestamp by the session's formats; the literals take
        // the ISO forms the source gives.
        if (kind == TypeKind::Date) return " DEFAULT DATE " + SqlStringLiteral(value.text);
        if (kind == TypeKind::Timestamp)
          return " DEFAULT TIMESTAMP " + SqlStringLiteral(value.text);
        if (kind == TypeKind::Time) break;
        return " DEFAULT " + UnicodeLiteral(value.text);
      case Kind::CurrentDate:
        return " DEFAULT TRUNC(SYSDATE)";
      case Kind::CurrentTime:
        break;
      case Kind::CurrentTimestamp:
        if (kind == TypeKind::Date) return " DEFAULT SYSDATE";
        return column.type.withTimeZone ? " DEFAULT CURRENT_TIMESTAMP" : " DEFAULT LOCALTIMESTAMP";
      case Kind::Expression:
        break;
    }
    notes.push_back("column " + column.name + ": default " +
                    (value.text.empty() ? std::string("of the current time") : value.text) +
                    " not copied");
    return {};
  }
};

}  // namespace

const TableSchema& OracleSchema() {
  static const OracleTableSchema schema;
  return schema;
}

}  // namespace tarlic
