// Each kind of column type as the type created for it, and what the server makes of that
// type when it is read back: the same range or a wider one, with a note where Firebird 3 has
// no type that holds every value.
#include <gtest/gtest.h>

#include "SchemaFixture.h"

namespace tarlic::test {
namespace {

// Checks how Firebird column types are chosen, from one shared table of cases. Small builders make
// the type descriptions, setting the fields a kind uses and leaving the rest at their defaults;
// each case pairs such a type with the SQL, the read-back text and the note expected for it. A
// plain test needs no database and checks that the table covers the kinds, while the parameterized
// one goes through the table on each Firebird backend, creating a real table per case and reading
// its definition back from the catalogue.
ColumnType Kind(TypeKind kind) {
  ColumnType t;
  t.kind = kind;
  return t;
}
ColumnType Int(int bits, bool isUnsigned = false) {
  ColumnType t = Kind(TypeKind::Integer);
  t.bits = bits;
  t.isUnsigned = isUnsigned;
  return t;
}
// A precision of 0 means any number of digits, and the scale may exceed the precision or be
// negative; the cases cover all three.
ColumnType Dec(int precision, int scale) {
  ColumnType t = Kind(TypeKind::Decimal);
  t.precision = precision;
  t.scale = scale;
  return t;
}
ColumnType Flt(int bits) {
  ColumnType t = Kind(TypeKind::Float);
  t.bits = bits;
  return t;
}
// `length` counts characters for text and bytes for binary; 0 means no stated limit and is
// expected to become a blob.
ColumnType Sized(TypeKind kind, int64_t length, bool fixed = false) {
  ColumnType t = Kind(kind);
  t.length = length;
  t.fixed = fixed;
  return t;
}
ColumnType Clock(TypeKind kind, int fraction, bool zone = false) {
  ColumnType t = Kind(kind);
  t.fraction = fraction;
  t.withTimeZone = zone;
  return t;
}
// The expected width is that of the longest label in characters, not bytes: "médium" takes 7 bytes
// in UTF-8 but gives VARCHAR(6).
ColumnType Labels(std::vector<std::string> labels) {
  ColumnType t = Kind(TypeKind::Enumeration);
  t.labels = std::move(labels);
  return t;
}
// The source's own type name matters here because the expected note quotes it, as in "tsvector
// created as ...".
ColumnType Native(TypeKind kind, std::string native) {
  ColumnType t = Kind(kind);
  t.native = std::move(native);
  return t;
}

struct Case {
  ColumnType type;
  // Compared as exact text with what ColumnTypeSQL returns, character set included.
  std::string created;
  std::string readBack;  // TypeText of the created column as ReadTable gives it
  std::string note;      // empty: none
};

// Built on the first call and shared by both tests. The text cases sit on either side of
// Firebird's VARCHAR limit of 32765 bytes: at 4 bytes for a UTF8 character, 8191 characters need
// 32764 and fit, while 8192 need 32768 and become a blob.
const std::vector<Case>& Cases() {
  using K = TypeKind;
  // Decimals are held to 18 digits, and the scale is kept before the whole digits: 38 digits with
  // scale 10 leave 18 - 10 = 8 before the point. A scale above the precision widens it, (3,5) to
  // (5,5), and a negative one turns into whole digits, (5,-2) to (7,0).
  static const std::vector<Case> cases = {
      {Kind(K::Boolean), "BOOLEAN", "Boolean", ""},
      {Int(8), "SMALLINT", "Integer(16)", ""},
      {Int(8, true), "SMALLINT", "Integer(16)", ""},
      {Int(16), "SMALLINT", "Integer(16)", ""},
      {Int(16, true), "INTEGER", "Integer(32)", ""},
      {Int(24), "INTEGER", "Integer(32)", ""},
      {Int(24, true), "INTEGER", "Integer(32)", ""},
      {Int(32), "INTEGER", "Integer(32)", ""},
      {Int(32, true), "BIGINT", "Integer(64)", ""},
      {Int(64), "BIGINT", "Integer(64)", ""},
      {Int(64, true), "BIGINT", "Integer(64)",
       "unsigned 64-bit integer created as BIGINT: values above 9223372036854775807 do not fit"},
      {Dec(4, 2), "NUMERIC(4,2)", "Decimal(4,2)", ""},
      {Dec(1, 0), "NUMERIC(1,0)", "Decimal(1,0)", ""},
      {Dec(18, 0), "NUMERIC(18,0)", "Decimal(18,0)", ""},
      {Dec(18, 18), "NUMERIC(18,18)", "Decimal(18,18)", ""},
      {Dec(3, 5), "NUMERIC(5,5)", "Decimal(5,5)", ""},
      {Dec(5, -2), "NUMERIC(7,0)", "Decimal(7,0)", ""},
      {Dec(38, 10), "NUMERIC(18,10)", "Decimal(18,10)",
       "decimal of 38 digits created as NUMERIC(18,10), which keeps 8 digits before the point"},
      {Dec(65, 30), "NUMERIC(18,18)", "Decimal(18,18)",
       "decimal of 65 digits created as NUMERIC(18,18), which keeps 0 digits before the point"},
      {Dec(0, 0), "NUMERIC(18,6)", "Decimal(18,6)",
       "decimal of any number of digits created as NUMERIC(18,6)"},
      {Dec(0, 9), "NUMERIC(18,9)", "Decimal(18,9)",
       "decimal of any number of digits created as NUMERIC(18,9)"},
      {Flt(32), "FLOAT", "Float(32)", ""},
      {Flt(64), "DOUBLE PRECISION", "Float(64)", ""},
      {Sized(K::Text, 0), "BLOB SUB_TYPE TEXT CHARACTER SET UTF8", "Text(0)", ""},
      {Sized(K::Text, 40), "VARCHAR(40) CHARACTER SET UTF8", "Text(40)", ""},
      {Sized(K::Text, 10, true), "CHAR(10) CHARACTER SET UTF8", "Text(10 fixed)", ""},
      {Sized(K::Text, 8191), "VARCHAR(8191) CHARACTER SET UTF8", "Text(8191)", ""},
      {Sized(K::Text, 8192), "BLOB SUB_TYPE TEXT CHARACTER SET UTF8", "Text(0)",
       "text of 8192 characters created as BLOB SUB_TYPE TEXT"},
      {Sized(K::Binary, 0), "BLOB SUB_TYPE BINARY", "Binary(0)", ""},
      {Sized(K::Binary, 16, true), "CHAR(16) CHARACTER SET OCTETS", "Binary(16 fixed)", ""},
      {Sized(K::Binary, 100), "VARCHAR(100) CHARACTER SET OCTETS", "Binary(100)", ""},
      {Sized(K::Binary, 40000), "BLOB SUB_TYPE BINARY", "Binary(0)",
       "binary of 40000 bytes created as BLOB SUB_TYPE BINARY"},
      {Kind(K::Date), "DATE", "Date", ""},
      {Clock(K::Time, 0), "TIME", "Time(4)", ""},
      {Clock(K::Time, 4), "TIME", "Time(4)", ""},
      {Clock(K::Time, 6), "TIME", "Time(4)", "TIME: 6 digits of a second kept to 4"},
      {Clock(K::Time, 3, true), "TIME", "Time(4)",
       "TIME: time zone not kept (Firebird 3 has none): the values as the source gives them"},
      {Clock(K::Timestamp, 3), "TIMESTAMP", "Timestamp(4)", ""},
      {Clock(K::Timestamp, 6, true), "TIMESTAMP", "Timestamp(4)",
       "TIMESTAMP: 6 digits of a second kept to 4, time zone not kept (Firebird 3 has none): the "
       "values as the source gives them"},
      {Kind(K::Interval), "VARCHAR(100) CHARACTER SET UTF8", "Text(100)",
       "interval created as VARCHAR(100), its text form"},
      {Kind(K::Uuid), "CHAR(36) CHARACTER SET ASCII", "Text(36 fixed)",
       "uuid created as CHAR(36), its text form"},
      {Kind(K::Json), "BLOB SUB_TYPE TEXT CHARACTER SET UTF8", "Text(0)",
       "json created as BLOB SUB_TYPE TEXT"},
      {Labels({"small", "médium", "large"}), "VARCHAR(6) CHARACTER SET UTF8", "Text(6)",
       "enumeration created as VARCHAR(6)"},
      {Native(K::Other, "tsvector"), "BLOB SUB_TYPE TEXT CHARACTER SET UTF8", "Text(0)",
       "tsvector created as BLOB SUB_TYPE TEXT, its text form"},
  };
  return cases;
}

TEST(FirebirdTypeMapping, EveryKindHasACase) {
  // Sized by Other, so that kind has to stay the last in the enumeration; one added before it
  // without a case fails the check below.
  std::vector<bool> seen(static_cast<size_t>(TypeKind::Other) + 1);
  for (const Case& c : Cases()) seen[static_cast<size_t>(c.type.kind)] = true;
  for (size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << "kind " << k;
}

using TypeMappingTest = SchemaTest;

TEST_P(TypeMappingTest, EachTypeIsCreatedAsOneThatHoldsItsValues) {
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(TypeText(c.type) + " " + c.type.native);
    // Fresh for each case, so an empty expected note also shows that ColumnTypeSQL wrote none.
    std::string note;
    EXPECT_EQ(Schema().ColumnTypeSQL(c.type, note), c.created);
    EXPECT_EQ(note, c.note);

    // A table of one column each: the longest types would not fit one row together.
    TableDefinition def;
    // The tables of earlier cases stay in the database, so the counter gives each its own name:
    // T1, T2 and so on.
    def.name = "T" + std::to_string(++n);
    def.columns.push_back(ColumnDefinition{"C", c.type, false, {}, false});
    SchemaNotes notes;
    ExecAll(Schema().CreateTableSQL(def, true, notes));
    // The same note has to come out of the whole-table path, prefixed with the column's name; a
    // case without a note expects an empty list, not an empty entry.
    EXPECT_EQ(notes, c.note.empty() ? SchemaNotes{} : SchemaNotes{"column C: " + c.note});
    const TableDefinition read = Read(def.name);
    // Stops the test rather than going on, since the next line indexes the first column.
    ASSERT_EQ(read.columns.size(), 1u);
    // TypeText leaves the native name out, so this compares kind and sizes only; the character set
    // is checked through the created SQL above.
    EXPECT_EQ(TypeText(read.columns[0].type), c.readBack);
  }
}

INSTANTIATE_TEST_SUITE_P(Firebird, TypeMappingTest, ::testing::ValuesIn(FirebirdBackends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
