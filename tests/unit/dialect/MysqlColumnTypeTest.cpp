// The MySQL/MariaDB column type created for each kind of source column: one that holds every
// value (the same or a wider range, length, precision and fraction), and where the server has
// none, the widest exact one with a note that says what changed.
#include <gtest/gtest.h>

#include <string>

#include "dialect/TableSchema.h"

namespace tarlic {
namespace {

// Sets the kind alone. The helpers below add just the fields their kind uses and leave the rest at
// the defaults of ColumnType.
ColumnType Of(TypeKind kind) {
  ColumnType type;
  type.kind = kind;
  return type;
}
ColumnType Int(int bits, bool isUnsigned = false) {
  ColumnType type = Of(TypeKind::Integer);
  type.bits = bits;
  type.isUnsigned = isUnsigned;
  return type;
}
// Precision 0 with scale 0 stands for a decimal of any number of digits, not for one that holds
// nothing.
ColumnType Dec(int precision, int scale) {
  ColumnType type = Of(TypeKind::Decimal);
  type.precision = precision;
  type.scale = scale;
  return type;
}
ColumnType Flt(int bits) {
  ColumnType type = Of(TypeKind::Float);
  type.bits = bits;
  return type;
}
// Length 0 means unbounded, which is why the cases expect longtext and longblob for it.
ColumnType Sized(TypeKind kind, int64_t length, bool fixed = false) {
  ColumnType type = Of(kind);
  type.length = length;
  type.fixed = fixed;
  return type;
}
ColumnType Timed(TypeKind kind, int fraction, bool withTimeZone = false) {
  ColumnType type = Of(kind);
  type.fraction = fraction;
  type.withTimeZone = withTimeZone;
  return type;
}
ColumnType Enum(std::vector<std::string> labels) {
  ColumnType type = Of(TypeKind::Enumeration);
  type.labels = std::move(labels);
  return type;
}

TEST(MysqlColumnType, EachKindAsTheTypeThatHoldsEveryValue) {
  // The limits on text come from four bytes a character: 16383 characters take 65532 bytes and fit
  // a text of 65535, while 16384 take 65536 and need mediumtext. In the same way 4194304
  // characters reach 16777216 bytes, one more than mediumtext holds. Binary lengths are bytes
  // already, so blob gives way at 65536. A 128-bit integer needs 39 digits, signed or not.
  struct Case {
    ColumnType type;
    std::string sql;
    // Set where the created type cannot keep everything about the source. Decimals lose only what
    // exceeds the server's limits: (70,4) is cut to 65 digits, and (40,35) keeps its 40 digits but
    // only 30 of them as fraction.
    bool noted;
  } cases[] = {
      {Of(TypeKind::Boolean), "boolean", false},
      {Int(8), "tinyint", false},
      {Int(8, true), "tinyint unsigned", false},
      {Int(9, true), "smallint unsigned", false},  // MySQL's bit(9)
      {Int(16), "smallint", false},
      {Int(24, true), "mediumint unsigned", false},
      {Int(32), "int", false},
      {Int(32, true), "int unsigned", false},
      {Int(64), "bigint", false},
      {Int(64, true), "bigint unsigned", false},
      {Int(128), "decimal(39)", false},
      {Int(128, true), "decimal(39)", false},
      {Dec(10, 2), "decimal(10,2)", false},
      {Dec(65, 30), "decimal(65,30)", false},
      {Dec(38, 0), "decimal(38,0)", false},
      {Dec(0, 0), "decimal(65,30)", true},  // any number of digits
      {Dec(70, 4), "decimal(65,4)", true},
      {Dec(40, 35), "decimal(40,30)", true},
      {Flt(32), "float", false},
      {Flt(64), "double", false},
      {Sized(TypeKind::Text, 1, true), "char(1)", false},
      {Sized(TypeKind::Text, 255, true), "char(255)", false},
      {Sized(TypeKind::Text, 256, true), "varchar(256)", false},
      {Sized(TypeKind::Text, 20), "varchar(20)", false},
      {Sized(TypeKind::Text, 4095), "varchar(4095)", false},
      {Sized(TypeKind::Text, 4096), "text", false},
      {Sized(TypeKind::Text, 16383), "text", false},
      {Sized(TypeKind::Text, 16384), "mediumtext", false},
      {Sized(TypeKind::Text, 4194304), "longtext", false},
      {Sized(TypeKind::Text, 0), "longtext", false},
      {Sized(TypeKind::Binary, 16, true), "binary(16)", false},
      {Sized(TypeKind::Binary, 300, true), "varbinary(300)", false},
      {Sized(TypeKind::Binary, 8000), "varbinary(8000)", false},
      {Sized(TypeKind::Binary, 16384), "blob", false},
      {Sized(TypeKind::Binary, 65536), "mediumblob", false},
      {Sized(TypeKind::Binary, 16777216), "longblob", false},
      {Sized(TypeKind::Binary, 0), "longblob", false},
      {Of(TypeKind::Date), "date", false},
      {Timed(TypeKind::Time, 0), "time", false},
      {Timed(TypeKind::Time, 3), "time(3)", false},
      {Timed(TypeKind::Time, 6, true), "time(6)", true},
      {Timed(TypeKind::Timestamp, 0), "datetime", false},
      {Timed(TypeKind::Timestamp, 6), "datetime(6)", false},
      {Timed(TypeKind::Timestamp, 7), "datetime(6)", true},  // 100 ns ticks
      {Timed(TypeKind::Timestamp, 6, true), "datetime(6)", true},
      {Of(TypeKind::Interval), "varchar(100)", true},
      {Of(TypeKind::Uuid), "char(36)", true},
      {Of(TypeKind::Json), "json", false},
      {Enum({"a", "b'c", "é", ""}), "enum('a', X'622763', X'C3A9', '') COLLATE utf8mb4_bin", false},
      {Enum({"a", "b'c", ""}), "enum('a', X'622763', '')", false},
      {Enum({}), "longtext", true},
      {Enum({"a", "A", "b"}), "enum('a', 'A', 'b') COLLATE utf8mb4_bin", false},
      {Enum({"a", "bé ", ""}), "varchar(3)", true},
      {Of(TypeKind::Other), "longtext", true},
  };
  // The table below checks only whether a note exists; this case checks the whole text. Two losses
  // meet in one column, the time zone and the digits beyond microseconds, and both must be told in
  // a single note, joined by a semicolon.
  std::string note;
  MysqlSchema().ColumnTypeSQL(Timed(TypeKind::Timestamp, 9, true), note);
  EXPECT_EQ(note,
            "a timestamp with a time zone created as datetime(6): values keep their time as read, "
            "the zone is not kept; datetime(6) keeps microseconds, not 9 digits of a second");
  for (const Case& c : cases) {
    // Starts out non-empty on purpose: ColumnTypeSQL must clear the note when it has nothing to
    // report, or a caller reusing the string would carry over the note of the previous column.
    std::string note = "left over";
    EXPECT_EQ(MysqlSchema().ColumnTypeSQL(c.type, note), c.sql) << c.sql;
    EXPECT_EQ(!note.empty(), c.noted) << c.sql << ": " << note;
  }
}

}  // namespace
}  // namespace tarlic
