// The column types SQLite creates for each kind of type, and what its declared names are
// read as: a created type read again is the same type, or a wider one where SQLite has
// nothing narrower (its integers and reals are 64-bit whatever the name).
#include <gtest/gtest.h>

#include <string>

#include "ColumnTypes.h"
#include "dialect/SqliteDeclaredType.h"
#include "dialect/TableSchema.h"

namespace tarlic {
namespace {

using test::ClockType;
using test::DecimalType;
using test::EnumType;
using test::FloatType;
using test::IntType;
using test::KindType;
using test::SizedType;
using test::WithNative;

// Each row goes through both directions: ColumnTypeSQL renders the type, then SqliteColumnType
// reads the rendered text. A row therefore pins the created name and the type the reader makes of
// it, and the two types in a row may differ: IntType(1) is created as TINYINT and comes back as
// IntType(8).
TEST(SqliteColumnTypesTest, EachKindIsCreatedAsATypeThatReadsBackTheSameOrWider) {
  const struct Case {
    ColumnType type;
    // Compared whole, so letter case, blanks and the place of the parentheses count, as in TIME
    // WITH TIME ZONE(3).
    const char* sql;
    // Differs from type where the created name cannot carry everything: both float widths become
    // DOUBLE and read as FloatType(64), and a binary of 16 loses the third argument that separates
    // CHAR from VARCHAR for texts.
    ColumnType readBack;  // native aside
    // Whether ColumnTypeSQL must leave a note. This is not the same as a changed type:
    // FloatType(32) widens without one, while TIMESTAMP WITH TIME ZONE reads back unchanged and
    // still has one.
    bool noted;
  } cases[] = {
      {KindType(TypeKind::Boolean), "BOOLEAN", KindType(TypeKind::Boolean), false},
      {IntType(1), "TINYINT", IntType(8), false},
      {IntType(8), "TINYINT", IntType(8), false},
      {IntType(16), "SMALLINT", IntType(16), false},
      {IntType(24), "MEDIUMINT", IntType(24), false},
      {IntType(32), "INT", IntType(32), false},
      {IntType(64), "BIGINT", IntType(64), false},
      {IntType(0), "BIGINT", IntType(64), false},
      {IntType(8, true), "TINYINT UNSIGNED", IntType(8, true), false},
      {IntType(16, true), "SMALLINT UNSIGNED", IntType(16, true), false},
      {IntType(32, true), "INT UNSIGNED", IntType(32, true), false},
      // Beyond SQLite's signed 64-bit integers: all 20 digits in a decimal.
      {IntType(64, true), "NUMERIC(20,0)", DecimalType(20, 0), true},
      {DecimalType(10, 2), "NUMERIC(10,2)", DecimalType(10, 2), false},
      {DecimalType(38, 38), "NUMERIC(38,38)", DecimalType(38, 38), false},
      {DecimalType(18, 0), "NUMERIC(18,0)", DecimalType(18, 0), false},
      {DecimalType(0, 0), "NUMERIC", DecimalType(0, 0), false},
      {FloatType(32), "DOUBLE", FloatType(64), false},
      {FloatType(64), "DOUBLE", FloatType(64), false},
      {SizedType(TypeKind::Text, 20), "VARCHAR(20)", SizedType(TypeKind::Text, 20), false},
      {SizedType(TypeKind::Text, 3, true), "CHAR(3)", SizedType(TypeKind::Text, 3, true), false},
      {SizedType(TypeKind::Text, 0), "TEXT", SizedType(TypeKind::Text, 0), false},
      {SizedType(TypeKind::Text, 0, true), "TEXT", SizedType(TypeKind::Text, 0), false},
      {SizedType(TypeKind::Binary, 16, true), "VARBINARY(16)", SizedType(TypeKind::Binary, 16),
       false},
      {SizedType(TypeKind::Binary, 100), "VARBINARY(100)", SizedType(TypeKind::Binary, 100), false},
      {SizedType(TypeKind::Binary, 0), "BLOB", SizedType(TypeKind::Binary, 0), false},
      {KindType(TypeKind::Date), "DATE", KindType(TypeKind::Date), false},
      {ClockType(TypeKind::Time, 6), "TIME", ClockType(TypeKind::Time, 6), false},
      {ClockType(TypeKind::Time, 0), "TIME(0)", ClockType(TypeKind::Time, 0), false},
      {ClockType(TypeKind::Time, 3, true), "TIME WITH TIME ZONE(3)",
       ClockType(TypeKind::Time, 3, true), true},
      {ClockType(TypeKind::Timestamp, 6), "TIMESTAMP", ClockType(TypeKind::Timestamp, 6), false},
      {ClockType(TypeKind::Timestamp, 7), "TIMESTAMP(7)", ClockType(TypeKind::Timestamp, 7), false},
      {ClockType(TypeKind::Timestamp, 6, true), "TIMESTAMP WITH TIME ZONE",
       ClockType(TypeKind::Timestamp, 6, true), true},
      {KindType(TypeKind::Interval), "TEXT", SizedType(TypeKind::Text, 0), true},
      {KindType(TypeKind::Uuid), "UUID TEXT", KindType(TypeKind::Uuid), false},
      {KindType(TypeKind::Json), "JSON TEXT", KindType(TypeKind::Json), false},
      // The longest label in characters, not bytes.
      {EnumType({"new", "größer", "x"}), "VARCHAR(6)", SizedType(TypeKind::Text, 6), true},
      {WithNative(KindType(TypeKind::Other), "tsvector"), "TEXT", SizedType(TypeKind::Text, 0),
       true},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that ColumnTypeSQL has to clear it: if the call left its argument alone
    // for a type with nothing to note, the check of noted would fail.
    std::string note = "stale";
    const std::string sql = SqliteSchema().ColumnTypeSQL(c.type, note);
    EXPECT_EQ(sql, c.sql);
    // Only the presence of a note is checked; its wording is printed on failure but free to
    // change.
    EXPECT_EQ(!note.empty(), c.noted) << c.sql << ": " << note;
    ColumnType read = SqliteColumnType(sql);
    // The reader keeps the text it was given in native. This has to be checked before the next
    // line empties it.
    EXPECT_EQ(read.native, sql);
    // The readBack types are built without a native text, so it is dropped to compare the
    // remaining fields.
    read.native.clear();
    EXPECT_EQ(read, c.readBack) << sql;
  }
}

// Declared names as tables written by hand spell them: the affinity decides what the name
// does not say.
TEST(SqliteColumnTypesTest, DeclaredNamesFollowTheAffinityRules) {
  // The spellings vary letter case and blanks on purpose. The digit in int2 and Int8 counts bytes
  // while IntType counts bits, hence 16 and 64. A number in parentheses matters only for some
  // names: int(11) stays IntType(32), text(100) gets a length, and dec(5) is a precision with
  // scale 0. Times without a precision get 6. An empty name reads as binary, and money, which fits
  // no known name, as Other.
  const struct Case {
    const char* declared;
    ColumnType type;
  } cases[] = {
      {"integer", IntType(64)},
      {"Int8", IntType(64)},
      {"int2", IntType(16)},
      {"BIGINT UNSIGNED", IntType(64, true)},
      {"int(11)", IntType(32)},
      {"point", IntType(64)},  // "INT" inside: integer affinity
      {"character  varying ( 20 )", SizedType(TypeKind::Text, 20)},
      {"varying character(9)", SizedType(TypeKind::Text, 9)},
      {"native character(70)", SizedType(TypeKind::Text, 70, true)},
      {"nchar(2)", SizedType(TypeKind::Text, 2, true)},
      {"text(100)", SizedType(TypeKind::Text, 100)},
      {"mediumtext", SizedType(TypeKind::Text, 0)},
      {"blob(8)", SizedType(TypeKind::Binary, 8)},
      {"", SizedType(TypeKind::Binary, 0)},
      {"bytea", SizedType(TypeKind::Binary, 0)},
      {"float4", FloatType(64)},
      {"double", FloatType(64)},
      {"dec(5)", DecimalType(5, 0)},
      {"number(12, 3)", DecimalType(12, 3)},
      {"bool", KindType(TypeKind::Boolean)},
      {"timestamp without time zone", ClockType(TypeKind::Timestamp, 6)},
      {"timestamptz(0)", ClockType(TypeKind::Timestamp, 0, true)},
      {"datetime(3)", ClockType(TypeKind::Timestamp, 3)},
      {"timetz", ClockType(TypeKind::Time, 6, true)},
      {"jsonb", KindType(TypeKind::Json)},
      {"money", KindType(TypeKind::Other)},
      {"interval", IntType(64)},  // "INT" again
  };
  for (const Case& c : cases) {
    ColumnType read = SqliteColumnType(c.declared);
    // The text must survive exactly as declared, with the capital of Int8 and the doubled blank of
    // "character  varying ( 20 )", even though the type is recognised regardless of them.
    EXPECT_EQ(read.native, c.declared);
    read.native.clear();
    EXPECT_EQ(read, c.type) << c.declared;
  }
}

}  // namespace
}  // namespace tarlic
