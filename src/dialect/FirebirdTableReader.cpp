// Reads a Firebird table's definition from RDB$RELATION_FIELDS, RDB$FIELDS (a column's type
// lives in its domain: the system's own RDB$n one, or a user's domain, which is read as its
// base type), RDB$RELATION_CONSTRAINTS with RDB$INDEX_SEGMENTS for the keys, RDB$INDICES for
// the other indexes and RDB$REF_CONSTRAINTS for the foreign keys' actions.
//
// Names go into the statements as string literals, never as SQL text, and come back padded
// to the catalogue's CHAR(31). The statements are plain SELECTs over the system tables, so
// they read the same through any driver that reaches the server.
#include "dialect/FirebirdTableReader.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/SqlQuoting.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Firebird's codes of RDB$FIELDS.RDB$FIELD_TYPE.
enum FieldType : int {
  kSmallint = 7,
  kInteger = 8,
  kFloat = 10,
  kDFloat = 11,
  kDate = 12,
  kTime = 13,
  kChar = 14,
  kBigint = 16,
  kBoolean = 23,
  kDouble = 27,
  kTimestamp = 35,
  kVarchar = 37,
  kCstring = 40,
  kBlob = 261,
};

constexpr int kOctets = 1;  // RDB$CHARACTER_SET_ID of raw bytes
// Firebird 3 keeps a time of day to a ten-thousandth of a second.
constexpr int kFraction = 4;

// Base tables (0) and external ones (2), whose rows are read like any other table's; views,
// the monitoring tables and global temporary tables stay out.
constexpr const char* kUserTablesSql =
    "select RDB$RELATION_NAME from RDB$RELATIONS\r\n"
    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null\r\n"
    "and coalesce(RDB$RELATION_TYPE, 0) in (0, 2)\r\n"
    "order by RDB$RELATION_NAME";

// A column's own NOT NULL and default come first, its domain's where the column has none.
constexpr const char* kColumnsSql =
    "select rf.RDB$FIELD_NAME, rf.RDB$FIELD_SOURCE, rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG,\r\n"
    " rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE, rf.RDB$IDENTITY_TYPE,\r\n"
    " f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE,\r\n"
    " f.RDB$FIELD_LENGTH, f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID,\r\n"
    " cs.RDB$CHARACTER_SET_NAME, f.RDB$DIMENSIONS, f.RDB$COMPUTED_SOURCE,\r\n"
    " f.RDB$VALIDATION_SOURCE\r\n"
    "from RDB$RELATION_FIELDS rf\r\n"
    "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE\r\n"
    "left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID\r\n"
    "where rf.RDB$RELATION_NAME = %s\r\n"
    "order by rf.RDB$FIELD_POSITION";

// One row per column of each primary key and unique constraint, in key order.
constexpr const char* kKeysSql =
    "select rc.RDB$CONSTRAINT_NAME, rc.RDB$CONSTRAINT_TYPE, s.RDB$FIELD_NAME\r\n"
    "from RDB$RELATION_CONSTRAINTS rc\r\n"
    "join RDB$INDICES i on i.RDB$INDEX_NAME = rc.RDB$INDEX_NAME\r\n"
    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME\r\n"
    "where rc.RDB$RELATION_NAME = %s\r\n"
    "and rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE')\r\n"
    "order by i.RDB$INDEX_ID, s.RDB$FIELD_POSITION";

// The indexes no constraint made, one row per column (none for an expression index).
constexpr const char* kIndexesSql =
    "select i.RDB$INDEX_NAME, i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE, i.RDB$EXPRESSION_SOURCE,\r\n"
    " s.RDB$FIELD_NAME\r\n"
    "from RDB$INDICES i\r\n"
    "left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME\r\n"
    "where i.RDB$RELATION_NAME = %s and coalesce(i.RDB$SYSTEM_FLAG, 0) = 0\r\n"
    "and not exists (select 1 from RDB$RELATION_CONSTRAINTS rc\r\n"
    " where rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME)\r\n"
    "order by i.RDB$INDEX_ID, s.RDB$FIELD_POSITION";

// The referenced columns are those of the key the foreign key points at, paired by position.
constexpr const char* kForeignKeysSql =
    "select rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_NAME, uq.RDB$RELATION_NAME,\r\n"
    " us.RDB$FIELD_NAME, ref.RDB$UPDATE_RULE, ref.RDB$DELETE_RULE\r\n"
    "from RDB$RELATION_CONSTRAINTS rc\r\n"
    "join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME\r\n"
    "join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ\r\n"
    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME\r\n"
    "join RDB$INDEX_SEGMENTS us on us.RDB$INDEX_NAME = uq.RDB$INDEX_NAME\r\n"
    " and us.RDB$FIELD_POSITION = s.RDB$FIELD_POSITION\r\n"
    "where rc.RDB$RELATION_NAME = %s and rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'\r\n"
    "order by rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION";

// Check constraints, and the user's triggers (check constraints keep theirs with flag 3).
constexpr const char* kChecksSql =
    "select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS\r\n"
    "where RDB$RELATION_NAME = %s and RDB$CONSTRAINT_TYPE = 'CHECK'\r\n"
    "order by RDB$CONSTRAINT_NAME";
constexpr const char* kTriggersSql =
    "select RDB$TRIGGER_NAME from RDB$TRIGGERS\r\n"
    "where RDB$RELATION_NAME = %s and coalesce(RDB$SYSTEM_FLAG, 0) = 0\r\n"
    "order by RDB$TRIGGER_NAME";

constexpr const char* kIdentitySql =
    "select RDB$GENERATOR_NAME from RDB$RELATION_FIELDS\r\n"
    "where RDB$RELATION_NAME = %s and RDB$FIELD_NAME = %s and RDB$IDENTITY_TYPE is not null";

// `sql` with each "%s" replaced, in turn, by one of `names` as a string literal.
std::string WithNames(const char* sql, std::initializer_list<std::string_view> names) {
  std::string text = sql;
  size_t from = 0;
  for (std::string_view name : names) {
    const size_t at = text.find("%s", from);
    const std::string literal = SqlStringLiteral(name);
    text.replace(at, 2, literal);
    from = at + literal.size();
  }
  return text;
}

int64_t IntOr(const TField& field, int64_t otherwise) {
  return field.IsNull() ? otherwise : field.AsInteger();
}

std::string TextOr(const TField& field) {
  return field.IsNull() ? std::string() : Trimmed(field);
}

// The names Firebird makes up for a constraint declared without one: INTEG_<n>.
bool MadeUpConstraintName(std::string_view name) {
  if (!StartsWithText(name, "INTEG_") || name.size() == 6) return false;
  for (char c : name.substr(6))
    if (c < '0' || c > '9') return false;
  return true;
}

std::string KeyName(const std::string& name) {
  return MadeUpConstraintName(name) ? std::string() : name;
}

bool IsNumberLiteral(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exponent = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

// The value of a '...' literal; false when `text` is not exactly one.
bool StringLiteral(std::string_view text, std::string& value) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return false;
  value.clear();
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\'') {
      if (i + 2 >= text.size() || text[i + 1] != '\'') return false;
      ++i;
    }
    value += text[i];
  }
  return true;
}

// CURRENT_TIMESTAMP, CURRENT_TIMESTAMP(3), LOCALTIMESTAMP, ...
bool IsCurrentFunction(std::string_view upper, std::string_view current, std::string_view local) {
  for (std::string_view name : {current, local}) {
    if (upper == name) return true;
    if (upper.size() > name.size() + 2 && upper.substr(0, name.size()) == name &&
        Trim(upper.substr(name.size())).front() == '(' && upper.back() == ')')
      return true;
  }
  return false;
}

// RDB$DEFAULT_SOURCE holds the clause as it was written: "default 'x''y'", "DEFAULT 0".
ColumnDefault ParseDefault(std::string_view source, TypeKind kind) {
  std::string_view text = Trim(source);
  if (StartsWithText(text, "DEFAULT") &&
      (text.size() == 7 || std::isspace(static_cast<unsigned char>(text[7]))))
    text = Trim(text.substr(7));
  ColumnDefault result;
  const std::string upper = UpperCase(text);
  if (text.empty() || upper == "NULL") return result;
  std::string literal;
  if (IsNumberLiteral(text)) {
    result.kind = ColumnDefault::Kind::Number;
    result.text = std::string(text.front() == '+' ? text.substr(1) : text);
  } else if (StringLiteral(text, literal)) {
    // A date or time column's 'NOW' (and a date's 'TODAY') is read at each insert: the
    // current date or time, as CURRENT_* is.
    const std::string word = UpperCase(literal);
    if (kind == TypeKind::Date && (word == "NOW" || word == "TODAY"))
      result.kind = ColumnDefault::Kind::CurrentDate;
    else if (kind == TypeKind::Time && word == "NOW")
      result.kind = ColumnDefault::Kind::CurrentTime;
    else if (kind == TypeKind::Timestamp && word == "NOW")
      result.kind = ColumnDefault::Kind::CurrentTimestamp;
    else {
      result.kind = ColumnDefault::Kind::Text;
      result.text = literal;
    }
  } else if (upper == "CURRENT_DATE") {
    result.kind = ColumnDefault::Kind::CurrentDate;
  } else if (IsCurrentFunction(upper, "CURRENT_TIMESTAMP", "LOCALTIMESTAMP")) {
    result.kind = ColumnDefault::Kind::CurrentTimestamp;
  } else if (IsCurrentFunction(upper, "CURRENT_TIME", "LOCALTIME")) {
    result.kind = ColumnDefault::Kind::CurrentTime;
  } else {
    // TRUE, USER, CURRENT_ROLE, a q'' literal, a cast: the destinations' readers differ.
    result.kind = ColumnDefault::Kind::Expression;
    result.text = std::string(text);
  }
  return result;
}

// A column's type from its domain's row of RDB$FIELDS (columns 7 to 14 of kColumnsSql).
struct FieldRow {
  int64_t type = 0;
  int64_t subType = 0;
  int64_t precision = 0;
  int64_t scale = 0;  // Firebird keeps it negative
  int64_t length = 0;
  int64_t charLength = -1;
  int64_t charset = -1;
  std::string charsetName;
};

std::string CharsetSuffix(const FieldRow& f) {
  return f.charsetName.empty() ? std::string() : " CHARACTER SET " + f.charsetName;
}

ColumnType TypeOf(const FieldRow& f) {
  ColumnType t;
  const auto exact = [&](int bits, int defaultPrecision, const char* name) {
    // NUMERIC and DECIMAL are kept in a SMALLINT, INTEGER or BIGINT: sub type 1 or 2, or a
    // scale; an old database may leave the precision out.
    if (f.subType == 1 || f.subType == 2 || f.scale != 0) {
      t.kind = TypeKind::Decimal;
      t.precision = f.precision > 0 ? static_cast<int>(f.precision) : defaultPrecision;
      t.scale = static_cast<int>(-f.scale);
      t.native = std::string(f.subType == 2 ? "DECIMAL(" : "NUMERIC(") +
                 std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
    } else {
      t.kind = TypeKind::Integer;
      t.bits = bits;
      t.native = name;
    }
  };
  const auto plain = [&](TypeKind kind, int bits, const char* name) {
    t.kind = kind;
    t.bits = bits;
    if (kind == TypeKind::Time || kind == TypeKind::Timestamp) t.fraction = kFraction;
    t.native = name;
  };
  const int64_t chars = f.charLength >= 0 ? f.charLength : f.length;
  switch (f.type) {
    case kSmallint:
      exact(16, 4, "SMALLINT");
      break;
    case kInteger:
      exact(32, 9, "INTEGER");
      break;
    case kBigint:
      exact(64, 18, "BIGINT");
      break;
    case kFloat:
      plain(TypeKind::Float, 32, "FLOAT");
      break;
    case kDFloat:
    case kDouble:
      // A dialect 1 database keeps NUMERIC(10..15, s) in a double with a scale.
      if (f.scale != 0)
        exact(64, 15, "DOUBLE PRECISION");
      else
        plain(TypeKind::Float, 64, "DOUBLE PRECISION");
      break;
    case kBoolean:
      plain(TypeKind::Boolean, 0, "BOOLEAN");
      break;
    case kDate:
      plain(TypeKind::Date, 0, "DATE");
      break;
    case kTime:
      plain(TypeKind::Time, 0, "TIME");
      break;
    case kTimestamp:
      plain(TypeKind::Timestamp, 0, "TIMESTAMP");
      break;
    case kChar:
    case kVarchar:
    case kCstring: {
      const bool fixed = f.type == kChar;
      const char* name = fixed ? "CHAR(" : f.type == kVarchar ? "VARCHAR(" : "CSTRING(";
      if (f.charset == kOctets) {
        t.kind = TypeKind::Binary;
        t.length = f.length;
      } else {
        t.kind = TypeKind::Text;
        t.length = chars;
      }
      t.fixed = fixed;
      t.native = name + std::to_string(t.length) + ")" + CharsetSuffix(f);
      break;
    }
    case kBlob:
      // Sub type 1 is text; every other (0, the system's BLR and ACL, a user's negative
      // ones) is bytes.
      if (f.subType == 1 && f.charset != kOctets) {
        t.kind = TypeKind::Text;
        t.native = "BLOB SUB_TYPE TEXT" + CharsetSuffix(f);
      } else {
        t.kind = TypeKind::Binary;
        t.native = "BLOB SUB_TYPE " + std::to_string(f.subType) + CharsetSuffix(f);
      }
      break;
    default:
      t.kind = TypeKind::Other;
      t.native = "type " + std::to_string(f.type);
      break;
  }
  return t;
}

void ReadColumns(CatalogSession& session, const std::string& table, TableDefinition& def) {
  ForEachRow(session, WithNames(kColumnsSql, {table}), [&](TDataSet& row) {
    ColumnDefinition column;
    column.name = Trimmed(row.Fields(0));
    const std::string domain = Trimmed(row.Fields(1));
    FieldRow f;
    f.type = IntOr(row.Fields(7), 0);
    f.subType = IntOr(row.Fields(8), 0);
    f.precision = IntOr(row.Fields(9), 0);
    f.scale = IntOr(row.Fields(10), 0);
    f.length = IntOr(row.Fields(11), 0);
    f.charLength = IntOr(row.Fields(12), -1);
    f.charset = IntOr(row.Fields(13), -1);
    f.charsetName = TextOr(row.Fields(14));
    column.type = TypeOf(f);

    if (!row.Fields(16).IsNull()) {
      // Its values are the expression's: the rows carry them, no column takes them.
      def.notCopied.push_back("column " + column.name + " (computed by " +
                              std::string(Trim(row.Fields(16).AsString())) + ")");
      return;
    }
    if (IntOr(row.Fields(15), 0) > 0) {
      def.notCopied.push_back("column " + column.name + " (an array of " + column.type.native +
                              ")");
      return;
    }
    if (column.type.kind == TypeKind::Other) {
      def.notCopied.push_back("column " + column.name + " (" + column.type.native + ")");
      return;
    }
    // A user's domain: the column takes its base type; its check is the domain's.
    if (!StartsWithText(domain, "RDB$")) {
      column.type.native = domain + " (" + column.type.native + ")";
      if (!row.Fields(17).IsNull())
        def.notCopied.push_back("check constraint of domain " + domain + " (column " + column.name +
                                ")");
    }
    column.notNull = IntOr(row.Fields(2), 0) == 1 || IntOr(row.Fields(3), 0) == 1;
    const TField& ownDefault = row.Fields(4);
    const TField& domainDefault = row.Fields(5);
    if (!ownDefault.IsNull())
      column.defaultValue = ParseDefault(ownDefault.AsString(), column.type.kind);
    else if (!domainDefault.IsNull())
      column.defaultValue = ParseDefault(domainDefault.AsString(), column.type.kind);
    column.identity = !row.Fields(6).IsNull();
    def.columns.push_back(std::move(column));
  });
}

void ReadKeys(CatalogSession& session, const std::string& table, TableDefinition& def) {
  std::string current;
  KeyDefinition* key = nullptr;
  ForEachRow(session, WithNames(kKeysSql, {table}), [&](TDataSet& row) {
    const std::string name = Trimmed(row.Fields(0));
    if (key == nullptr || name != current) {
      current = name;
      if (Trimmed(row.Fields(1)) == "PRIMARY KEY") {
        def.primaryKey = KeyDefinition{KeyName(name), {}};
        key = &*def.primaryKey;
      } else {
        def.uniques.push_back({KeyName(name), {}});
        key = &def.uniques.back();
      }
    }
    key->columns.push_back(Trimmed(row.Fields(2)));
  });
}

void ReadIndexes(CatalogSession& session, const std::string& table, TableDefinition& def) {
  std::string current;
  bool started = false;
  bool skipping = false;
  ForEachRow(session, WithNames(kIndexesSql, {table}), [&](TDataSet& row) {
    const std::string name = Trimmed(row.Fields(0));
    if (!started || name != current) {
      started = true;
      current = name;
      skipping = !row.Fields(3).IsNull();
      if (skipping) {
        def.notCopied.push_back("index " + name + " (an expression: " +
                                std::string(Trim(row.Fields(3).AsString())) + ")");
        return;
      }
      if (IntOr(row.Fields(2), 0) == 1)
        def.notCopied.push_back("descending order of index " + name);
      def.indexes.push_back({name, {}, IntOr(row.Fields(1), 0) == 1});
    }
    if (!skipping && !row.Fields(4).IsNull())
      def.indexes.back().columns.push_back(Trimmed(row.Fields(4)));
  });
}

// Firebird's default rule is RESTRICT, which it keeps for a key declared without one and
// checks at once as NO ACTION is: both are no action.
std::string Action(const TField& rule) {
  const std::string text = TextOr(rule);
  if (text == "CASCADE" || text == "SET NULL" || text == "SET DEFAULT") return text;
  return {};
}

void ReadForeignKeys(CatalogSession& session, const std::string& table, TableDefinition& def) {
  std::string current;
  ForEachRow(session, WithNames(kForeignKeysSql, {table}), [&](TDataSet& row) {
    const std::string name = Trimmed(row.Fields(0));
    if (def.foreignKeys.empty() || name != current) {
      current = name;
      ForeignKeyDefinition key;
      key.name = KeyName(name);
      key.refTable = Trimmed(row.Fields(2));
      key.onUpdate = Action(row.Fields(4));
      key.onDelete = Action(row.Fields(5));
      def.foreignKeys.push_back(std::move(key));
    }
    def.foreignKeys.back().columns.push_back(Trimmed(row.Fields(1)));
    def.foreignKeys.back().refColumns.push_back(Trimmed(row.Fields(3)));
  });
}

void ReadLeftOut(CatalogSession& session, const std::string& table, TableDefinition& def) {
  ForEachRow(session, WithNames(kChecksSql, {table}), [&](TDataSet& row) {
    def.notCopied.push_back("check constraint " + Trimmed(row.Fields(0)));
  });
  ForEachRow(session, WithNames(kTriggersSql, {table}),
             [&](TDataSet& row) { def.notCopied.push_back("trigger " + Trimmed(row.Fields(0))); });
}

}  // namespace

std::vector<CatalogTable> ReadFirebirdUserTables(CatalogSession& session) {
  std::vector<CatalogTable> tables;
  ForEachRow(session, kUserTablesSql, [&](TDataSet& row) {
    const std::string name = Trimmed(row.Fields(0));
    tables.push_back({std::string(), name, name});
  });
  return tables;
}

TableDefinition ReadFirebirdTable(CatalogSession& session, const CatalogTable& table) {
  TableDefinition def;
  def.name = table.name;
  try {
    ReadColumns(session, table.name, def);
    if (def.columns.empty() && def.notCopied.empty())
      throw Error("the catalogue holds no columns of it");
    ReadKeys(session, table.name, def);
    ReadIndexes(session, table.name, def);
    ReadForeignKeys(session, table.name, def);
    ReadLeftOut(session, table.name, def);
  } catch (const std::exception& e) {
    throw Error("Cannot read the definition of table " + FirebirdDialect().QuoteName(table.name) +
                ": " + e.what());
  }
  return def;
}

std::string FirebirdIdentityGenerator(CatalogSession& session, const std::string& table,
                                      const std::string& column) {
  std::string generator;
  ForEachRow(session, WithNames(kIdentitySql, {table, column}),
             [&](TDataSet& row) { generator = TextOr(row.Fields(0)); });
  return generator;
}

}  // namespace tarlic
