// ColumnType and ColumnDefinition values written the short way, for the tables of cases of
// the table-definition tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialect/TableDefinition.h"

namespace tarlic::test {

// Sets the kind and the native spelling and leaves every other field at ColumnType's own default.
// The builders below start from it, so a case states just the fields its kind uses.
inline ColumnType KindType(TypeKind kind, std::string native = {}) {
  ColumnType type;
  type.kind = kind;
  type.native = std::move(native);
  return type;
}

// `type` with the source's own spelling of it.
inline ColumnType WithNative(ColumnType type, std::string native) {
  // Works on its own copy, so one base type can serve several cases with different spellings.
  type.native = std::move(native);
  return type;
}

inline ColumnType IntType(int bits, bool isUnsigned = false) {
  ColumnType type = KindType(TypeKind::Integer);
  type.bits = bits;
  type.isUnsigned = isUnsigned;
  return type;
}

// Precision counts all digits, scale those after the point: (12, 2) leaves ten before it.
inline ColumnType DecimalType(int precision, int scale) {
  ColumnType type = KindType(TypeKind::Decimal);
  type.precision = precision;
  type.scale = scale;
  return type;
}

inline ColumnType FloatType(int bits) {
  ColumnType type = KindType(TypeKind::Float);
  type.bits = bits;
  return type;
}

// Text or Binary of `length` (0: unbounded).
inline ColumnType SizedType(TypeKind kind, int64_t length, bool fixed = false) {
  // The kind is not checked here; the caller passes one for which length and fixed have a meaning.
  ColumnType type = KindType(kind);
  type.length = length;
  type.fixed = fixed;
  return type;
}

// Time or Timestamp.
inline ColumnType ClockType(TypeKind kind, int fraction, bool withTimeZone = false) {
  ColumnType type = KindType(kind);
  type.fraction = fraction;
  type.withTimeZone = withTimeZone;
  return type;
}

// The labels keep the order given, which counts when definitions are compared as text.
inline ColumnType EnumType(std::vector<std::string> labels, std::string native = {}) {
  ColumnType type = KindType(TypeKind::Enumeration, std::move(native));
  type.labels = std::move(labels);
  return type;
}

// With the trailing arguments left out, the column is nullable and has no default. The identity
// flag is not a parameter, so a case that needs it sets it on the returned value.
inline ColumnDefinition ColumnOf(std::string name, ColumnType type, bool notNull = false,
                                 ColumnDefault::Kind kind = ColumnDefault::Kind::None,
                                 std::string value = {}) {
  ColumnDefinition column;
  column.name = std::move(name);
  column.type = std::move(type);
  column.notNull = notNull;
  column.defaultValue = {kind, std::move(value)};
  return column;
}

}  // namespace tarlic::test
