// A table's definition as a server's catalogue gives it, in terms no server owns: what a
// copy of the table onto another server is created from, and what a copy's definition is
// compared with. Names are as the source catalogue holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarlic {

enum class TypeKind : unsigned char {
  Boolean,
  Integer,  // bits, isUnsigned
  Decimal,  // precision (0: any number of digits), scale
  Float,    // bits: 32 or 64
  Text,     // length in characters (0: unbounded), fixed
  Binary,   // length in bytes (0: unbounded), fixed
  Date,
  Time,       // fraction, withTimeZone
  Timestamp,  // fraction, withTimeZone
  Interval,
  Uuid,
  Json,
  Enumeration,  // labels
  // A type no other kind holds every value of (an array, a full-text vector, a geometry):
  // copied as its exact text form where the source can give one, else not copied.
  Other,
};

// "Integer", "Timestamp": the kind's name, for messages and for tests that print definitions.
const char* TypeKindName(TypeKind kind);

struct ColumnType {
  TypeKind kind = TypeKind::Other;
  int bits = 0;
  bool isUnsigned = false;
  int precision = 0;
  int scale = 0;
  int64_t length = 0;
  bool fixed = false;
  // Digits of a second a time or timestamp keeps.
  int fraction = 6;
  bool withTimeZone = false;
  std::vector<std::string> labels;
  // The source's own spelling of the type ("varchar(20)", "int unsigned"), for the log.
  std::string native;

  bool operator==(const ColumnType&) const = default;
};

struct ColumnDefault {
  enum class Kind : unsigned char {
    None,
    Number,  // text: the digits as written ("0", "-1.5")
    Text,    // text: the value itself, unquoted
    CurrentDate,
    CurrentTime,
    CurrentTimestamp,
    // An expression the destinations cannot be trusted to read as written: not copied,
    // logged by name with `text`, the source's own spelling.
    Expression,
  };
  Kind kind = Kind::None;
  std::string text;

  bool operator==(const ColumnDefault&) const = default;
};

// "CurrentTimestamp", "Expression": the kind's name, as TypeKindName.
const char* DefaultKindName(ColumnDefault::Kind kind);

struct ColumnDefinition {
  std::string name;
  ColumnType type;
  bool notNull = false;
  ColumnDefault defaultValue;
  // Filled by the server (identity, auto-increment, serial, INTEGER PRIMARY KEY AUTOINCREMENT).
  bool identity = false;
};

// A primary key or a unique constraint; an empty name is one the server made up.
struct KeyDefinition {
  std::string name;
  std::vector<std::string> columns;

  bool operator==(const KeyDefinition&) const = default;
};

// A secondary index on plain columns (not one that backs a key: those are the keys).
struct IndexDefinition {
  std::string name;
  std::vector<std::string> columns;
  bool unique = false;

  bool operator==(const IndexDefinition&) const = default;
};

struct ForeignKeyDefinition {
  std::string name;
  std::vector<std::string> columns;
  std::string refSchema;  // empty: the table's own schema
  std::string refTable;
  std::vector<std::string> refColumns;
  // "CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT"; empty for no action.
  std::string onDelete;
  std::string onUpdate;

  bool operator==(const ForeignKeyDefinition&) const = default;
};

struct TableDefinition {
  std::string schema;  // empty where the server has none
  std::string name;
  std::vector<ColumnDefinition> columns;
  std::optional<KeyDefinition> primaryKey;
  std::vector<KeyDefinition> uniques;
  std::vector<IndexDefinition> indexes;
  std::vector<ForeignKeyDefinition> foreignKeys;
  // What the table has that a copy leaves out, each named for the log: "check constraint
  // CK_AMOUNT", "trigger TRG_ORDERS", "index IX_LOWER (an expression)".
  std::vector<std::string> notCopied;

  const ColumnDefinition* Column(const std::string& name) const;
};

}  // namespace tarlic
