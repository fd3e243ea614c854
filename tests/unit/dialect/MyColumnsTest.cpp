// Columns as MySQL's and MariaDB's information_schema.COLUMNS describe them, read as kinds
// and defaults: MariaDB writes a default as SQL, MySQL a constant as its bare value and an
// expression marked DEFAULT_GENERATED; both forms of the current date and time, bit and
// hexadecimal constants, and what is neither kept as an expression.
#include <gtest/gtest.h>

#include <string>

#include "dialect/MyColumns.h"

namespace tarlic::my {
namespace {

// Builds a catalogue row with only the fields these tests vary. A defaultText of nullopt means the
// row has no default text, which differs from the text "NULL".
CatalogColumn Column(std::string dataType, std::string columnType,
                     std::optional<std::string> defaultText, std::string extra = {}) {
  CatalogColumn column;
  column.name = "c";
  column.dataType = std::move(dataType);
  column.columnType = std::move(columnType);
  column.defaultText = std::move(defaultText);
  column.extra = std::move(extra);
  return column;
}

TEST(MyColumns, DefaultsAsEachServerWritesThem) {
  using K = ColumnDefault::Kind;
  // The mariadb flag changes how the same text is read: NULL without quotes is no default on
  // MariaDB but the four-letter text on MySQL. In the escaped case the server's text has a doubled
  // quote, a doubled backslash and an escaped n, which become one quote, one backslash and a line
  // feed. The constant b'101' is the number 5, and X'610a' is the bytes 61 and 0A, so "a" and a
  // line feed in a text column, yet it stays an expression in an int column.
  struct Case {
    CatalogColumn column;
    bool mariadb;
    ColumnDefault expected;
  } cases[] = {
      // MariaDB
      {Column("int", "int(11)", std::nullopt), true, {}},
      {Column("int", "int(11)", "NULL"), true, {}},
      {Column("varchar", "varchar(5)", "'NULL'"), true, {K::Text, "NULL"}},
      {Column("varchar", "varchar(9)", "'a''b\\\\c\\n'"), true, {K::Text, "a'b\\c\n"}},
      {Column("varchar", "varchar(9)", "''"), true, {K::Text, ""}},
      {Column("decimal", "decimal(5,2)", "-1.50"), true, {K::Number, "-1.50"}},
      {Column("double", "double", "1e10"), true, {K::Number, "1e10"}},
      {Column("bit", "bit(3)", "b'101'"), true, {K::Number, "5"}},
      {Column("longtext", "longtext", "X'610a'"), true, {K::Text, "a\n"}},
      {Column("int", "int(11)", "X'61'"), true, {K::Expression, "X'61'"}},
      {Column("datetime", "datetime(6)", "current_timestamp(6)"), true, {K::CurrentTimestamp, ""}},
      {Column("date", "date", "curdate()"), true, {K::CurrentDate, ""}},
      {Column("time", "time(3)", "curtime(3)"), true, {K::CurrentTime, ""}},
      {Column("varchar", "varchar(9)", "concat('a','b')"),
       true,
       {K::Expression, "concat('a','b')"}},
      {Column("datetime", "datetime", "current_timestamp() + interval 1 day"),
       true,
       {K::Expression, "current_timestamp() + interval 1 day"}},
      // MySQL
      {Column("int", "int", "5"), false, {K::Number, "5"}},
      {Column("varchar", "varchar(9)", "it's"), false, {K::Text, "it's"}},
      {Column("varchar", "varchar(9)", "5"), false, {K::Text, "5"}},
      {Column("varchar", "varchar(9)", "NULL"), false, {K::Text, "NULL"}},
      {Column("timestamp", "timestamp", "CURRENT_TIMESTAMP", "DEFAULT_GENERATED"),
       false,
       {K::CurrentTimestamp, ""}},
      {Column("date", "date", "curdate()", "DEFAULT_GENERATED"), false, {K::CurrentDate, ""}},
      {Column("json", "json", "_utf8mb4\\'[]\\'", "DEFAULT_GENERATED"),
       false,
       {K::Expression, "_utf8mb4\\'[]\\'"}},
      {Column("bit", "bit(1)", "b'1'"), false, {K::Number, "1"}},
  };
  for (const Case& c : cases) {
    // The type has to be worked out first because the default depends on it: MySQL's bare 5 is a
    // number in an int column and a text in a varchar one.
    const ColumnType type = TypeOfColumn(c.column, false);
    EXPECT_EQ(DefaultOfColumn(c.column, type, c.mariadb), c.expected)
        << c.column.columnType << " " << c.column.defaultText.value_or("(none)");
  }
}

TEST(MyColumns, MysqlOwnJsonAndTheLabelsOfAnEnumeration) {
  EXPECT_EQ(TypeOfColumn(Column("json", "json", std::nullopt), false).kind, TypeKind::Json);
  // The second argument turns a longtext column into Json; the json data type above needs no such
  // help.
  EXPECT_EQ(TypeOfColumn(Column("longtext", "longtext", std::nullopt), true).kind, TypeKind::Json);
  // Labels are split at commas outside the quotes, so 'x,y' stays whole. Doubled quotes and
  // backslashes shrink to one, and the empty label at the end is kept.
  const ColumnType labels =
      TypeOfColumn(Column("enum", "enum('a','b''c','\\\\','x,y','')", std::nullopt), false);
  EXPECT_EQ(labels.labels, (std::vector<std::string>{"a", "b'c", "\\", "x,y", ""}));
  EXPECT_EQ(TypeOfColumn(Column("geometry", "geometry", std::nullopt), false).kind,
            TypeKind::Other);
}

}  // namespace
}  // namespace tarlic::my
