// The column types SQLite creates for each kind of type, and what its declared names are
// read as: a created type read again is the same type, or a wider one where SQLite has
// nothing narrower (its integers and reals are 64-bit whatever the name).
#include <gtest/gtest.h>

#include <string>

#include "dialect/SqliteDeclaredType.h"
#include "dialect/TableSchema.h"

namespace tarlic {
namespace {

ColumnType Type(TypeKind kind) {
  ColumnType type;
  type.kind = kind;
  return type;
}
ColumnType Int(int bits, bool isUnsigned = false) {
  ColumnType type = Type(TypeKind::Integer);
  type.bits = bits;
  type.isUnsigned = isUnsigned;
  return type;
}
ColumnType Dec(int precision, int scale) {
  ColumnType type = Type(TypeKind::Decimal);
  type.precision = precision;
  type.scale = scale;
  return type;
}
ColumnType Real(int bits) {
  ColumnType type = Type(TypeKind::Float);
  type.bits = bits;
  return type;
}
ColumnType Sized(TypeKind kind, int64_t length, bool fixed = false) {
  ColumnType type = Type(kind);
  type.length = length;
  type.fixed = fixed;
  return type;
}
ColumnType Clock(TypeKind kind, int fraction, bool zone = false) {
  ColumnType type = Type(kind);
  type.fraction = fraction;
  type.withTimeZone = zone;
  return type;
}
ColumnType Labels(std::vector<std::string> labels) {
  ColumnType type = Type(TypeKind::Enumeration);
  type.labels = std::move(labels);
  return type;
}
ColumnType Native(ColumnType type, std::string native) {
  type.native = std::move(native);
  return type;
}

TEST(SqliteColumnTypesTest, EachKindIsCreatedAsATypeThatReadsBackTheSameOrWider) {
  const struct Case {
    ColumnType type;
    const char* sql;
    ColumnType readBack;  // native aside
    bool noted;
  } cases[] = {
      {Type(TypeKind::Boolean), "BOOLEAN", Type(TypeKind::Boolean), false},
      {Int(1), "TINYINT", Int(8), false},
      {Int(8), "TINYINT", Int(8), false},
      {Int(16), "SMALLINT", Int(16), false},
      {Int(24), "MEDIUMINT", Int(24), false},
      {Int(32), "INT", Int(32), false},
      {Int(64), "BIGINT", Int(64), false},
      {Int(0), "BIGINT", Int(64), false},
      {Int(8, true), "TINYINT UNSIGNED", Int(8, true), false},
      {Int(16, true), "SMALLINT UNSIGNED", Int(16, true), false},
      {Int(32, true), "INT UNSIGNED", Int(32, true), false},
      // Beyond SQLite's signed 64-bit integers: all 20 digits in a decimal.
      {Int(64, true), "NUMERIC(20,0)", Dec(20, 0), true},
      {Dec(10, 2), "NUMERIC(10,2)", Dec(10, 2), false},
      {Dec(38, 38), "NUMERIC(38,38)", Dec(38, 38), false},
      {Dec(18, 0), "NUMERIC(18,0)", Dec(18, 0), false},
      {Dec(0, 0), "NUMERIC", Dec(0, 0), false},
      {Real(32), "DOUBLE", Real(64), false},
      {Real(64), "DOUBLE", Real(64), false},
      {Sized(TypeKind::Text, 20), "VARCHAR(20)", Sized(TypeKind::Text, 20), false},
      {Sized(TypeKind::Text, 3, true), "CHAR(3)", Sized(TypeKind::Text, 3, true), false},
      {Sized(TypeKind::Text, 0), "TEXT", Sized(TypeKind::Text, 0), false},
      {Sized(TypeKind::Text, 0, true), "TEXT", Sized(TypeKind::Text, 0), false},
      {Sized(TypeKind::Binary, 16, true), "VARBINARY(16)", Sized(TypeKind::Binary, 16), false},
      {Sized(TypeKind::Binary, 100), "VARBINARY(100)", Sized(TypeKind::Binary, 100), false},
      {Sized(TypeKind::Binary, 0), "BLOB", Sized(TypeKind::Binary, 0), false},
      {Type(TypeKind::Date), "DATE", Type(TypeKind::Date), false},
      {Clock(TypeKind::Time, 6), "TIME", Clock(TypeKind::Time, 6), false},
      {Clock(TypeKind::Time, 0), "TIME(0)", Clock(TypeKind::Time, 0), false},
      {Clock(TypeKind::Time, 3, true), "TIME WITH TIME ZONE(3)", Clock(TypeKind::Time, 3, true),
       true},
      {Clock(TypeKind::Timestamp, 6), "TIMESTAMP", Clock(TypeKind::Timestamp, 6), false},
      {Clock(TypeKind::Timestamp, 7), "TIMESTAMP(7)", Clock(TypeKind::Timestamp, 7), false},
      {Clock(TypeKind::Timestamp, 6, true), "TIMESTAMP WITH TIME ZONE",
       Clock(TypeKind::Timestamp, 6, true), true},
      {Type(TypeKind::Interval), "TEXT", Sized(TypeKind::Text, 0), true},
      {Type(TypeKind::Uuid), "UUID TEXT", Type(TypeKind::Uuid), false},
      {Type(TypeKind::Json), "JSON TEXT", Type(TypeKind::Json), false},
      // The longest label in characters, not bytes.
      {Labels({"new", "größer", "x"}), "VARCHAR(6)", Sized(TypeKind::Text, 6), true},
      {Native(Type(TypeKind::Other), "tsvector"), "TEXT", Sized(TypeKind::Text, 0), true},
  };
  for (const Case& c : cases) {
    std::string note = "stale";
    const std::string sql = SqliteSchema().ColumnTypeSQL(c.type, note);
    EXPECT_EQ(sql, c.sql);
    EXPECT_EQ(!note.empty(), c.noted) << c.sql << ": " << note;
    ColumnType read = SqliteColumnType(sql);
    EXPECT_EQ(read.native, sql);
    read.native.clear();
    EXPECT_EQ(read, c.readBack) << sql;
  }
}

// Declared names as tables written by hand spell them: the affinity decides what the name
// does not say.
TEST(SqliteColumnTypesTest, DeclaredNamesFollowTheAffinityRules) {
  const struct Case {
    const char* declared;
    ColumnType type;
  } cases[] = {
      {"integer", Int(64)},
      {"Int8", Int(64)},
      {"int2", Int(16)},
      {"BIGINT UNSIGNED", Int(64, true)},
      {"int(11)", Int(32)},
      {"point", Int(64)},  // "INT" inside: integer affinity
      {"character  varying ( 20 )", Sized(TypeKind::Text, 20)},
      {"varying character(9)", Sized(TypeKind::Text, 9)},
      {"native character(70)", Sized(TypeKind::Text, 70, true)},
      {"nchar(2)", Sized(TypeKind::Text, 2, true)},
      {"text(100)", Sized(TypeKind::Text, 100)},
      {"mediumtext", Sized(TypeKind::Text, 0)},
      {"blob(8)", Sized(TypeKind::Binary, 8)},
      {"", Sized(TypeKind::Binary, 0)},
      {"bytea", Sized(TypeKind::Binary, 0)},
      {"float4", Real(64)},
      {"double", Real(64)},
      {"dec(5)", Dec(5, 0)},
      {"number(12, 3)", Dec(12, 3)},
      {"bool", Type(TypeKind::Boolean)},
      {"timestamp without time zone", Clock(TypeKind::Timestamp, 6)},
      {"timestamptz(0)", Clock(TypeKind::Timestamp, 0, true)},
      {"datetime(3)", Clock(TypeKind::Timestamp, 3)},
      {"timetz", Clock(TypeKind::Time, 6, true)},
      {"jsonb", Type(TypeKind::Json)},
      {"money", Type(TypeKind::Other)},
      {"interval", Int(64)},  // "INT" again
  };
  for (const Case& c : cases) {
    ColumnType read = SqliteColumnType(c.declared);
    EXPECT_EQ(read.native, c.declared);
    read.native.clear();
    EXPECT_EQ(read, c.type) << c.declared;
  }
}

}  // namespace
}  // namespace tarlic
