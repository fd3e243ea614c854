// Column types and definitions written short, for the tables of cases of the servers' table
// definitions; whether a type read back from a created column holds every value of the type
// it was created for; the check of a table of types and the types a server creates for them.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "DefinitionText.h"
#include "Values.h"
#include "dialect/SchemaText.h"
#include "dialect/TableDefinition.h"
#include "dialect/TableSchema.h"

namespace tarlic::test {

inline ColumnType Kind(TypeKind kind, std::string native = {}) {
  ColumnType t;
  t.kind = kind;
  t.native = std::move(native);
  return t;
}
inline ColumnType Integer(int bits, bool isUnsigned = false, std::string native = {}) {
  ColumnType t = Kind(TypeKind::Integer, std::move(native));
  t.bits = bits;
  t.isUnsigned = isUnsigned;
  return t;
}
inline ColumnType Decimal(int precision, int scale, std::string native = {}) {
  ColumnType t = Kind(TypeKind::Decimal, std::move(native));
  t.precision = precision;
  t.scale = scale;
  return t;
}
inline ColumnType Float(int bits, std::string native = {}) {
  ColumnType t = Kind(TypeKind::Float, std::move(native));
  t.bits = bits;
  return t;
}
inline ColumnType Text(int64_t length, bool fixed = false, std::string native = {}) {
  ColumnType t = Kind(TypeKind::Text, std::move(native));
  t.length = length;
  t.fixed = fixed;
  return t;
}
inline ColumnType Binary(int64_t length, bool fixed = false, std::string native = {}) {
  ColumnType t = Kind(TypeKind::Binary, std::move(native));
  t.length = length;
  t.fixed = fixed;
  return t;
}
inline ColumnType Moment(TypeKind kind, int fraction, bool withTimeZone = false,
                         std::string native = {}) {
  ColumnType t = Kind(kind, std::move(native));
  t.fraction = fraction;
  t.withTimeZone = withTimeZone;
  return t;
}
inline ColumnType Enumeration(std::vector<std::string> labels) {
  ColumnType t = Kind(TypeKind::Enumeration, "mood");
  t.labels = std::move(labels);
  return t;
}

// Whether every value of `original` fits a column of type `read` unchanged: the same kind
// with the same or a wider range, or a text that holds the value's text form.
inline bool Holds(const ColumnType& read, const ColumnType& original) {
  const int64_t digitsRead = read.precision - read.scale;
  switch (original.kind) {
    case TypeKind::Boolean:
      return read.kind == TypeKind::Boolean ||
             (read.kind == TypeKind::Decimal && read.scale == 0 && read.precision >= 1);
    case TypeKind::Integer:
      if (read.kind == TypeKind::Integer) {
        if (original.isUnsigned)
          return read.isUnsigned ? read.bits >= original.bits : read.bits > original.bits;
        return !read.isUnsigned && read.bits >= original.bits;
      }
      return read.kind == TypeKind::Decimal && read.scale == 0 &&
             (read.precision == 0 ||
              read.precision >= IntegerDigits(original.bits, original.isUnsigned));
    case TypeKind::Decimal:
      if (read.kind != TypeKind::Decimal) return false;
      if (read.precision == 0) return true;
      return original.precision != 0 && read.scale >= original.scale &&
             digitsRead >= original.precision - original.scale;
    case TypeKind::Float:
      return read.kind == TypeKind::Float && read.bits >= original.bits;
    case TypeKind::Text:
      return read.kind == TypeKind::Text && (read.fixed == original.fixed || read.length == 0) &&
             (read.length == 0 || (original.length != 0 && read.length >= original.length));
    case TypeKind::Binary:
      return read.kind == TypeKind::Binary &&
             (read.length == 0 || (original.length != 0 && read.length >= original.length));
    case TypeKind::Date:
      return read.kind == TypeKind::Date || read.kind == TypeKind::Timestamp;
    case TypeKind::Time:
      // A day's interval since midnight, where the server has no time of day.
      if (read.kind == TypeKind::Interval) return true;
      [[fallthrough]];
    case TypeKind::Timestamp:
      return read.kind == original.kind && read.fraction >= original.fraction &&
             read.withTimeZone == original.withTimeZone;
    case TypeKind::Uuid:
      return read.kind == TypeKind::Uuid || (read.kind == TypeKind::Text && read.length >= 36);
    case TypeKind::Json:
      return read.kind == TypeKind::Json || (read.kind == TypeKind::Text && read.length == 0);
    case TypeKind::Enumeration: {
      if (read.kind != TypeKind::Text) return false;
      for (const std::string& label : original.labels)
        if (read.length != 0 && Utf16Units(label) > read.length) return false;
      return true;
    }
    case TypeKind::Interval:
    case TypeKind::Other:
      return read.kind == TypeKind::Text;
  }
  return false;
}

inline ColumnDefinition Column(const char* name, ColumnType type, bool notNull = false,
                               ColumnDefault value = {}, bool identity = false) {
  return {name, std::move(type), notNull, std::move(value), identity};
}
inline ColumnDefault Digits(const char* text) {
  return {ColumnDefault::Kind::Number, text};
}
inline ColumnDefault Said(const char* text) {
  return {ColumnDefault::Kind::Text, text};
}
inline ColumnDefault Now(ColumnDefault::Kind kind) {
  return {kind, {}};
}
inline ColumnDefault Expression(const char* text) {
  return {ColumnDefault::Kind::Expression, text};
}
inline Value TextOrNull(const char* text) {
  return text ? Text(text) : Null();
}

// A type of a kind and the type a server creates for it.
struct TypeCase {
  ColumnType type;
  const char* sql;
  bool noted;  // the created type is the widest exact one, or another kind: the log says so
};

inline void ExpectColumnTypes(const TableSchema& schema, std::span<const TypeCase> cases) {
  for (const TypeCase& c : cases) {
    std::string note = "left over";
    EXPECT_EQ(schema.ColumnTypeSQL(c.type, note), c.sql) << TypeText(c.type);
    EXPECT_EQ(!note.empty(), c.noted) << TypeText(c.type) << ": " << note;
  }
}

}  // namespace tarlic::test
