#include "dialect/SqliteDeclaredType.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "drivers/sqlite/SqliteTypes.h"

namespace tarlic {

namespace {

// Upper case, runs of blanks as one blank, none around parentheses and commas:
// "character  varying ( 20 )" reads as "CHARACTER VARYING(20)".
std::string Normalized(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    const bool tight = c == '(' || c == ')' || c == ',' ||
                       (!out.empty() && (out.back() == '(' || out.back() == ','));
    if (blank && !tight) out.push_back(' ');
    blank = false;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// The name before the parenthesis, the one or two numbers inside it (-1 where missing),
// and what follows the closing parenthesis ("WITH TIME ZONE").
struct TypeParts {
  std::string name;
  long long args[2] = {-1, -1};
  std::string after;
};

TypeParts Split(const std::string& full) {
  TypeParts parts;
  const size_t open = full.find('(');
  if (open == std::string::npos) {
    parts.name = full;
    return parts;
  }
  parts.name = full.substr(0, open);
  while (!parts.name.empty() && parts.name.back() == ' ') parts.name.pop_back();
  const size_t close = full.find(')', open);
  const std::string inside =
      full.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  size_t start = 0;
  for (long long& arg : parts.args) {
    const size_t comma = inside.find(',', start);
    const std::string item =
        inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long long value = 0;
    const char* end = item.data() + item.size();
    if (!item.empty() && std::from_chars(item.data(), end, value).ptr == end && value >= 0)
      arg = value;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (close != std::string::npos) {
    parts.after = full.substr(close + 1);
    while (!parts.after.empty() && parts.after.front() == ' ') parts.after.erase(0, 1);
  }
  return parts;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Integers: the range the name says; SQLite's own INTEGER (and every other name) is its
// 64-bit integer.
int IntegerBits(std::string_view name) {
  if (name.starts_with("TINYINT") || name.starts_with("INT1")) return 8;
  if (name.starts_with("SMALLINT") || name.starts_with("INT2")) return 16;
  if (name.starts_with("MEDIUMINT") || name.starts_with("INT3")) return 24;
  if (name == "INT" || name.starts_with("INT ") || name.starts_with("INT4")) return 32;
  return 64;
}

// Characters of UTF-8 text: the bytes that do not continue one.
int64_t Utf8Length(std::string_view text) {
  int64_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

ColumnType SqliteColumnType(std::string_view declared) {
  ColumnType type;
  type.native = std::string(declared);
  const std::string full = Normalized(declared);
  const TypeParts parts = Split(full);
  const std::string& name = parts.name;
  const std::string zone = name + " " + parts.after;
  // Two arguments give precision and scale; one gives a length, a precision or a fraction.
  const long long first = parts.args[0];

  if (OneOf(name, {"BOOLEAN", "BOOL", "BIT"})) {
    type.kind = TypeKind::Boolean;
  } else if (OneOf(name, {"NUMERIC", "DECIMAL", "DEC", "NUMBER"})) {
    type.kind = TypeKind::Decimal;
    type.precision = first > 0 ? static_cast<int>(first) : 0;
    type.scale = parts.args[1] > 0 ? static_cast<int>(parts.args[1]) : 0;
  } else if (name == "DATE") {
    type.kind = TypeKind::Date;
  } else if (name == "TIME" || name == "TIMETZ" || name.starts_with("TIME WITH")) {
    type.kind = TypeKind::Time;
    if (first >= 0) type.fraction = static_cast<int>(first);
    type.withTimeZone = name == "TIMETZ" || Has(zone, "WITH TIME ZONE");
  } else if (name == "DATETIME" || name.starts_with("TIMESTAMP")) {
    type.kind = TypeKind::Timestamp;
    if (first >= 0) type.fraction = static_cast<int>(first);
    type.withTimeZone = name == "TIMESTAMPTZ" || Has(zone, "WITH TIME ZONE");
  } else if (name == "UUID" || name == "UUID TEXT") {
    type.kind = TypeKind::Uuid;
  } else if (name == "JSON" || name == "JSONB" || name == "JSON TEXT") {
    type.kind = TypeKind::Json;
  } else if (OneOf(name, {"BINARY", "VARBINARY", "BINARY VARYING", "BYTEA", "IMAGE"})) {
    type.kind = TypeKind::Binary;
    type.length = first > 0 ? first : 0;
    type.fixed = name == "BINARY" && type.length > 0;
  } else {
    using driver::sqlite::Affinity;
    switch (driver::sqlite::AffinityOf(full)) {
      case Affinity::Integer:
        type.kind = TypeKind::Integer;
        type.bits = IntegerBits(name);
        type.isUnsigned = Has(full, "UNSIGNED");
        break;
      case Affinity::Text:
        type.kind = TypeKind::Text;
        type.length = first > 0 ? first : 0;
        // CHAR(n), CHARACTER(n), NCHAR(n), NATIVE CHARACTER(n): padded to their length.
        type.fixed = type.length > 0 && !Has(name, "VAR") &&
                     OneOf(name, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"});
        break;
      case Affinity::Blob:
        type.kind = TypeKind::Binary;
        type.length = first > 0 ? first : 0;
        break;
      case Affinity::Real:
        // A REAL of SQLite is an 8-byte double whatever the declared name: FLOAT4 or
        // REAL read as 32 bits would round the values it holds.
        type.kind = TypeKind::Float;
        type.bits = 64;
        break;
      case Affinity::Numeric:
        // A name SQLite gives numeric affinity without saying more (MONEY, ANY, a
        // geometry): the column holds numbers, texts and blobs alike.
        type.kind = TypeKind::Other;
        break;
    }
  }
  return type;
}

std::string SqliteDeclaredTypeOf(const ColumnType& type, std::string& note) {
  note.clear();
  const std::string length = "(" + std::to_string(type.length) + ")";
  switch (type.kind) {
    case TypeKind::Boolean:
      return "BOOLEAN";
    case TypeKind::Integer: {
      if (type.isUnsigned && (type.bits == 0 || type.bits >= 64)) {
        // SQLite's integers are signed 64-bit ones: the values above 2^63 - 1 need digits.
        note = "unsigned 64-bit integer created as NUMERIC(20,0)";
        return "NUMERIC(20,0)";
      }
      const char* name = type.bits == 0 || type.bits > 32 ? "BIGINT"
                         : type.bits > 24                 ? "INT"
                         : type.bits > 16                 ? "MEDIUMINT"
                         : type.bits > 8                  ? "SMALLINT"
                                                          : "TINYINT";
      return std::string(name) + (type.isUnsigned ? " UNSIGNED" : "");
    }
    case TypeKind::Decimal:
      if (type.precision <= 0) return "NUMERIC";
      return "NUMERIC(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
    case TypeKind::Float:
      // Every REAL is a double here; a 32-bit float fits it exactly.
      return "DOUBLE";
    case TypeKind::Text:
      if (type.length <= 0) return "TEXT";
      return (type.fixed ? "CHAR" : "VARCHAR") + length;
    case TypeKind::Binary:
      // Never BINARY(n): SQLite pads nothing either way, and the SQLite ODBC driver
      // stores the n zero bytes a fixed binary often holds as a text of no characters.
      if (type.length <= 0) return "BLOB";
      return "VARBINARY" + length;
    case TypeKind::Date:
      return "DATE";
    case TypeKind::Time:
    case TypeKind::Timestamp: {
      std::string sql = type.kind == TypeKind::Time ? "TIME" : "TIMESTAMP";
      if (type.withTimeZone) {
        // SQLite keeps dates and times as text: the zone stays in the declared type, which
        // a copy from here reads again, and the values are those the mover writes. Its
        // grammar takes the fraction only after the last word.
        sql += " WITH TIME ZONE";
        note = "time zone kept in the declared type only: SQLite stores the values as text";
      }
      if (type.fraction != 6) sql += "(" + std::to_string(type.fraction) + ")";
      return sql;
    }
    case TypeKind::Interval:
      note = "interval created as TEXT (its text form)";
      return "TEXT";
    // UUID and JSON alone have numeric affinity, which would store a JSON number or a
    // uuid of digits only as a number and give back another text; TEXT in the name keeps
    // the text as written.
    case TypeKind::Uuid:
      return "UUID TEXT";
    case TypeKind::Json:
      return "JSON TEXT";
    case TypeKind::Enumeration: {
      // No enumerations here: text as long as the longest label, in characters.
      int64_t longest = 1;
      for (const std::string& label : type.labels)
        longest = std::max<int64_t>(longest, Utf8Length(label));
      const std::string sql = "VARCHAR(" + std::to_string(longest) + ")";
      note = "enumeration created as " + sql;
      return sql;
    }
    case TypeKind::Other:
      break;
  }
  note = (type.native.empty() ? std::string("type") : type.native) +
         " created as TEXT (its text form)";
  return "TEXT";
}

}  // namespace tarlic
