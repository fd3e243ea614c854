// The types and statements PostgreSQL's table schema writes for a copy: the type that holds
// every value of each kind, and the texts of CREATE TABLE, unique constraints, indexes and
// foreign keys with names that must be quoted and names the server would make up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColumnTypes.h"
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

// Both results of ColumnTypeSQL are compared: the type it returns and the note it writes. An
// integer takes the narrowest type whose range covers it: 16 unsigned bits reach 65535, past the
// 32767 of smallint, so integer; 32 unsigned bits reach 4294967295, so bigint; 64 unsigned bits
// reach 18446744073709551615, which has 20 digits, so numeric(20). A note is expected where the
// new type differs in nature or loses digits, not for mere widening.
TEST(PostgresSchemaTest, EachKindIsCreatedAsATypeThatHoldsEveryValue) {
  struct Case {
    // A size of 0 stands for one not given: IntType(0) goes as 64 bits, decimals become plain
    // numeric and text has no length. The rows sit on both sides of each limit: precision 1000 is
    // written while 1001 falls back to numeric, and length 10485760 is varchar while one more is
    // text. A scale above the precision raises the precision, so (2,5) becomes numeric(5,5).
    ColumnType type;
    // Six digits of a second are what the server keeps by default, so precision 6 is written
    // without a number and 7 or 9 are brought down to it with a note. The enumeration's length
    // counts characters, not bytes: Größe gives varchar(5) although it takes 7 bytes in UTF-8.
    const char* sql;
    const char* note;  // empty: none
  } cases[] = {
      {KindType(TypeKind::Boolean), "boolean", ""},
      {IntType(8), "smallint", ""},
      {IntType(8, true), "smallint", ""},
      {IntType(16), "smallint", ""},
      {IntType(16, true), "integer", ""},
      {IntType(24), "integer", ""},
      {IntType(24, true), "integer", ""},
      {IntType(32), "integer", ""},
      {IntType(32, true), "bigint", ""},
      {IntType(64), "bigint", ""},
      {IntType(0), "bigint", ""},
      {IntType(0, true), "numeric(20)",
       "unsigned 64-bit integer created as numeric(20): no integer type here holds every value"},
      {WithNative(IntType(64, true), "bigint unsigned"), "numeric(20)",
       "bigint unsigned created as numeric(20): no integer type here holds every value"},
      {IntType(128), "numeric(39)",
       "128-bit integer created as numeric(39): no integer type here holds every value"},
      {DecimalType(0, 0), "numeric", ""},
      {DecimalType(18, 4), "numeric(18,4)", ""},
      {DecimalType(38, 38), "numeric(38,38)", ""},
      {DecimalType(1000, 2), "numeric(1000,2)", ""},
      {DecimalType(1001, 2), "numeric", ""},
      {DecimalType(2, 5), "numeric(5,5)", ""},
      {FloatType(32), "real", ""},
      {FloatType(64), "double precision", ""},
      {FloatType(0), "double precision", ""},
      {SizedType(TypeKind::Text, 0), "text", ""},
      {SizedType(TypeKind::Text, 20), "varchar(20)", ""},
      {SizedType(TypeKind::Text, 3, true), "char(3)", ""},
      {SizedType(TypeKind::Text, 10485760), "varchar(10485760)", ""},
      {SizedType(TypeKind::Text, 10485761), "text", ""},
      {SizedType(TypeKind::Text, 10485761, true), "text", ""},
      {SizedType(TypeKind::Binary, 0), "bytea", ""},
      {SizedType(TypeKind::Binary, 16, true), "bytea", ""},
      {KindType(TypeKind::Date), "date", ""},
      {ClockType(TypeKind::Time, 0), "time(0)", ""},
      {ClockType(TypeKind::Time, 6), "time", ""},
      {ClockType(TypeKind::Time, 3, true), "time(3) with time zone", ""},
      {WithNative(ClockType(TypeKind::Time, 7), "time(7)"), "time",
       "time(7) created with 6 digits of a second, the most kept here"},
      {ClockType(TypeKind::Timestamp, 0), "timestamp(0)", ""},
      {ClockType(TypeKind::Timestamp, 6), "timestamp", ""},
      {ClockType(TypeKind::Timestamp, 6, true), "timestamp with time zone", ""},
      {ClockType(TypeKind::Timestamp, 9, true), "timestamp with time zone",
       "timestamp created with 6 digits of a second, the most kept here"},
      {KindType(TypeKind::Interval), "interval", ""},
      {KindType(TypeKind::Uuid), "uuid", ""},
      {KindType(TypeKind::Json), "json", ""},
      {WithNative(EnumType({"S", "M", "XL", "Größe"}), "enum('S','M','XL','Größe')"), "varchar(5)",
       "enum('S','M','XL','Größe') created as varchar(5) with a check of its 4 labels"},
      {EnumType({}), "text", ""},
      {WithNative(KindType(TypeKind::Other), "integer[]"), "text",
       "integer[] created as text, holding its text form"},
      {KindType(TypeKind::Other), "text",
       "a type of its own created as text, holding its text form"},
  };
  for (const Case& c : cases) {
    // The note starts out filled, so a row that expects none passes only if ColumnTypeSQL empties
    // it itself; callers may reuse one string for many columns.
    std::string note = "left over";
    EXPECT_EQ(PostgresSchema().ColumnTypeSQL(c.type, note), c.sql) << c.sql;
    EXPECT_EQ(note, c.note) << c.sql;
  }
}

using test::ColumnOf;

// Capitals alone do not call for quotes: ID, Name and madeTz go bare, and the server folds them to
// lower case. Quotes go around the name with a space, the reserved words order and on, and the
// name with letters outside ASCII.
TEST(PostgresSchemaTest, CreateTableWithIdentityDefaultsAndQuotedNames) {
  using K = ColumnDefault::Kind;
  TableDefinition table;
  table.name = "Order Line";
  // An unsigned 32-bit column widens to bigint, which can still be an identity, so this one keeps
  // it and leaves no note.
  ColumnDefinition id = ColumnOf("ID", IntType(32, true), true);
  id.identity = true;
  // An unsigned 64-bit column becomes numeric(20), and PostgreSQL allows identity on its integer
  // types only. The column is still created, without the identity, and a second note tells of the
  // loss.
  ColumnDefinition big = ColumnOf("big", IntType(64, true));
  big.identity = true;
  // The default's kind decides the text, not the value beside it: "now()" and "x" are both ignored
  // for the current time. A column without a time zone gets LOCALTIMESTAMP or LOCALTIME, one with
  // a zone CURRENT_TIMESTAMP. A number on a boolean becomes false or true. The label it's counts 4
  // characters for varchar(4), though its quote is doubled in the CHECK.
  table.columns = {
      id,
      big,
      ColumnOf("order", DecimalType(12, 2), true, K::Number, "-1.50"),
      ColumnOf("Name", SizedType(TypeKind::Text, 20), false, K::Text, "it's"),
      ColumnOf("flag", KindType(TypeKind::Boolean), true, K::Number, "0"),
      ColumnOf("on", KindType(TypeKind::Boolean), false, K::Number, "1"),
      ColumnOf("size", EnumType({"S", "it's"}), false, K::Text, "S"),
      ColumnOf("made", ClockType(TypeKind::Timestamp, 3), false, K::CurrentTimestamp, "now()"),
      ColumnOf("madeTz", ClockType(TypeKind::Timestamp, 6, true), false, K::CurrentTimestamp, "x"),
      ColumnOf("day", KindType(TypeKind::Date), false, K::CurrentDate, "CURRENT_DATE"),
      ColumnOf("at", ClockType(TypeKind::Time, 0), false, K::CurrentTime, "CURRENT_TIME"),
      ColumnOf("Größe", SizedType(TypeKind::Text, 0), false, K::Expression, "upper(x)"),
  };
  // Names of keys per table elsewhere ("PRIMARY" on every table) would meet here.
  table.primaryKey = KeyDefinition{"PRIMARY", {"ID"}};
  // Three ways to a constraint name: the first holds the table's name, letter case aside, and is
  // kept; the second is empty and is made up from table, column and key; the third, "email", does
  // not hold the table's name and is replaced in the same way. Otherwise such a short name could
  // meet its twin from another table of the schema.
  table.uniques = {{"uq order line name", {"Name", "order"}}, {"", {"big"}}, {"email", {"flag"}}};
  SchemaNotes notes;
  // The whole table is one statement, so the list has a single element. The primary key comes
  // first among the constraints, then the unique ones in the order given.
  EXPECT_EQ(
      PostgresSchema().CreateTableSQL(table, true, notes),
      (std::vector<std::string>{"CREATE TABLE \"Order Line\" (\n"
                                "  ID bigint GENERATED BY DEFAULT AS IDENTITY NOT NULL,\n"
                                "  big numeric(20),\n"
                                "  \"order\" numeric(12,2) NOT NULL DEFAULT -1.50,\n"
                                "  Name varchar(20) DEFAULT 'it''s',\n"
                                "  flag boolean NOT NULL DEFAULT false,\n"
                                "  \"on\" boolean DEFAULT true,\n"
                                "  size varchar(4) CHECK (size IN ('S', 'it''s')) DEFAULT 'S',\n"
                                "  made timestamp(3) DEFAULT LOCALTIMESTAMP,\n"
                                "  madeTz timestamp with time zone DEFAULT CURRENT_TIMESTAMP,\n"
                                "  day date DEFAULT CURRENT_DATE,\n"
                                "  at time(0) DEFAULT LOCALTIME,\n"
                                "  \"Größe\" text,\n"
                                "  CONSTRAINT \"Order Line_pkey\" PRIMARY KEY (ID),\n"
                                "  CONSTRAINT \"uq order line name\" UNIQUE (Name, \"order\"),\n"
                                "  CONSTRAINT \"Order Line_big_key\" UNIQUE (big),\n"
                                "  CONSTRAINT \"Order Line_flag_key\" UNIQUE (flag)\n"
                                ")"}));
  // Notes follow the order of the columns, and for one column the type's note comes before that of
  // its identity. They give the plain name without SQL quotes. A constraint that got another name
  // leaves no note.
  EXPECT_EQ(notes,
            (SchemaNotes{
                "column big: unsigned 64-bit integer created as numeric(20): no integer type "
                "here holds every value",
                "column big: identity not kept on numeric(20), which no sequence here "
                "covers",
                "column size: enumeration created as varchar(4) with a check of its 2 "
                "labels",
                "column Größe: default (upper(x)) not copied",
            }));

  notes.clear();
  // With false the unique constraints stay out of the table, to be added by AddUniqueSQL in a
  // statement of their own.
  const std::vector<std::string> withoutUniques =
      PostgresSchema().CreateTableSQL(table, false, notes);
  // An assertion that stops the test, since the next check reads element 0.
  ASSERT_EQ(withoutUniques.size(), 1U);
  EXPECT_EQ(withoutUniques[0].find("UNIQUE"), std::string::npos) << withoutUniques[0];

  // The names must match those written inside CREATE TABLE above, both the kept and the made-up
  // one, so that a constraint is called the same whichever way it is created.
  EXPECT_EQ(PostgresSchema().AddUniqueSQL(table, table.uniques[0]),
            "ALTER TABLE \"Order Line\" ADD CONSTRAINT \"uq order line name\" UNIQUE (Name, "
            "\"order\")");
  EXPECT_EQ(PostgresSchema().AddUniqueSQL(table, table.uniques[1]),
            "ALTER TABLE \"Order Line\" ADD CONSTRAINT \"Order Line_big_key\" UNIQUE (big)");
}

// In PostgreSQL an index shares one set of names with the tables and other indexes of its schema,
// while a foreign key's name need only be unique on its table. So "Select" is replaced by
// items_user_idx, but the key "to far" is kept although it says nothing of Items.
TEST(PostgresSchemaTest, IndexesKeepTheSourceNamesThatHoldTheTablesAndForeignKeysAll) {
  TableDefinition table;
  // The source schema serves only to compare: a key that points to "src" or to no schema gets a
  // bare table name, while "Far Away" differs and is written out. The table's own schema does not
  // appear in the statements either.
  table.schema = "src";
  table.name = "Items";
  struct IndexCase {
    // Name, columns, unique. In a made-up name each part stands as the server would hold it: Items
    // goes unquoted and is folded to items, while Größe needs quotes and keeps its capital.
    IndexDefinition index;
    const char* sql;
  } indexes[] = {
      {{"ix_items_a", {"a"}, false}, "CREATE INDEX ix_items_a ON Items (a)"},
      {{"", {"a", "Größe"}, true},
       "CREATE UNIQUE INDEX \"items_a_Größe_idx\" ON Items (a, \"Größe\")"},
      {{"Select", {"user"}, false}, "CREATE INDEX items_user_idx ON Items (\"user\")"},
      {{"Items Select", {"user"}, false}, "CREATE INDEX \"Items Select\" ON Items (\"user\")"},
  };
  for (const IndexCase& c : indexes)
    EXPECT_EQ(PostgresSchema().CreateIndexSQL(table, c.index), c.sql);

  struct KeyCase {
    // Name, columns, schema and table pointed to, columns there, then the actions on delete and on
    // update. An empty action writes no clause, and an empty name becomes table, columns and fkey,
    // as in items_a_b_fkey.
    ForeignKeyDefinition key;
    const char* sql;
  } keys[] = {
      {{"fk_parent", {"parent"}, "", "Items", {"id"}, "CASCADE", ""},
       "ALTER TABLE Items ADD CONSTRAINT fk_parent FOREIGN KEY (parent) REFERENCES Items (id) "
       "ON DELETE CASCADE"},
      {{"", {"a", "b"}, "src", "Other Table", {"x", "y"}, "SET NULL", "RESTRICT"},
       "ALTER TABLE Items ADD CONSTRAINT items_a_b_fkey FOREIGN KEY (a, b) REFERENCES \"Other "
       "Table\" (x, y) ON DELETE SET NULL ON UPDATE RESTRICT"},
      {{"to far", {"a"}, "Far Away", "t", {"id"}, "", "SET DEFAULT"},
       "ALTER TABLE Items ADD CONSTRAINT \"to far\" FOREIGN KEY (a) REFERENCES \"Far Away\".t "
       "(id) ON UPDATE SET DEFAULT"},
  };
  for (const KeyCase& c : keys) EXPECT_EQ(PostgresSchema().AddForeignKeySQL(table, c.key), c.sql);
}

// Constants go as this server reads them for the column's type; one it cannot read would
// refuse the whole table, and is left out with a note.
TEST(PostgresSchemaTest, DefaultsAsThisServerReadsThemForTheColumnsType) {
  using K = ColumnDefault::Kind;
  struct Case {
    ColumnType type;
    // The same value is written differently by kind and column type: the number 42 is quoted for a
    // text column, and -1 on a boolean is true because it is not zero.
    K kind;
    // A backslash calls for an E'' string with the backslash doubled, which reads the same
    // whatever the server's setting for plain strings. Dates with month and day zero, as in
    // 0000-00-00, are refused by PostgreSQL and so left out.
    const char* value;
    const char* sql;  // the column's text after its name and type; empty: no default
    bool noted;
  } cases[] = {
      {IntType(32), K::Number, "-7", " DEFAULT -7", false},
      {DecimalType(10, 2), K::Number, "1.5e3", " DEFAULT 1.5e3", false},
      {DecimalType(10, 2), K::Text, "12.50", " DEFAULT '12.50'", false},
      {IntType(32), K::Number, "1; drop table x", "", true},
      {IntType(32), K::Text, "12", " DEFAULT '12'", false},
      {SizedType(TypeKind::Text, 0), K::Number, "42", " DEFAULT '42'", false},
      {SizedType(TypeKind::Text, 0), K::Text, "a\\b", " DEFAULT E'a\\\\b'", false},
      {KindType(TypeKind::Boolean), K::Number, "0", " DEFAULT false", false},
      {KindType(TypeKind::Boolean), K::Number, "-1", " DEFAULT true", false},
      {KindType(TypeKind::Boolean), K::Text, "yes", " DEFAULT 'yes'", false},
      {KindType(TypeKind::Boolean), K::Text, "b'1'", "", true},
      {KindType(TypeKind::Date), K::Text, "2024-02-29", " DEFAULT '2024-02-29'", false},
      {KindType(TypeKind::Date), K::Text, "0000-00-00", "", true},
      {ClockType(TypeKind::Timestamp, 6), K::Text, "0000-00-00 00:00:00", "", true},
      {ClockType(TypeKind::Timestamp, 6), K::Text, "1999-12-31 23:59:59",
       " DEFAULT '1999-12-31 23:59:59'", false},
      {ClockType(TypeKind::Timestamp, 6), K::Number, "0", "", true},
      {ClockType(TypeKind::Time, 6), K::Text, "08:30", " DEFAULT '08:30'", false},
      {ClockType(TypeKind::Time, 6), K::Text, "noon", "", true},
      {ClockType(TypeKind::Time, 6, true), K::CurrentTime, "x", " DEFAULT CURRENT_TIME", false},
      {SizedType(TypeKind::Text, 30), K::CurrentTimestamp, "x", " DEFAULT CURRENT_TIMESTAMP",
       false},
      {KindType(TypeKind::Uuid), K::Expression, "gen_random_uuid()", "", true},
  };
  for (const Case& c : cases) {
    TableDefinition table;
    table.name = "t";
    // The column may be null, so nothing but the default can follow its type in the expected text.
    table.columns = {ColumnOf("c", c.type, false, c.kind, c.value)};
    SchemaNotes notes;
    std::string typeNote;
    // The type's text is taken from the schema itself, so a row states only its default and does
    // not fail when the writing of a type changes.
    const std::string type = PostgresSchema().ColumnTypeSQL(c.type, typeNote);
    EXPECT_EQ(PostgresSchema().CreateTableSQL(table, false, notes),
              (std::vector<std::string>{"CREATE TABLE t (\n  c " + type + c.sql + "\n)"}))
        << c.value;
    // None of the types in these rows brings a note of its own, so the count speaks for the
    // default alone: one when it is left out, none when it is written.
    EXPECT_EQ(notes.size(), c.noted ? 1U : 0U) << c.value;
  }
}

}  // namespace
}  // namespace tarlic
