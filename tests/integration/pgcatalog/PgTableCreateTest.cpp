// Copies of tables created on PostgreSQL from their definitions: the DDL runs on the real
// server and the catalogue, read back, holds what was asked (types that hold every value,
// NOT NULL, defaults, keys, indexes, foreign keys in a cycle and to the table itself); the
// mover moves the edge values of every type of a real table into its copy unchanged; and
// SetIdentityAfterMax makes the copy's identity hand out the value after the highest moved.
#include <gtest/gtest.h>

#include <algorithm>

#include "ColumnTypes.h"
#include "DefinitionText.h"
#include "PgCatalogFixture.h"
#include "dialect/PgNames.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic::test {
namespace {

using K = ColumnDefault::Kind;

// Whether every value of `from` fits `to` unchanged.
bool Holds(const ColumnType& from, const ColumnType& to) {
  // Digits a decimal has room for before its point: 28 for Decimal(38,10). Precision 0 stands for
  // an unbounded decimal and counts as 1000.
  auto integerDigits = [](const ColumnType& t) {
    if (t.kind == TypeKind::Decimal) return t.precision == 0 ? 1000 : t.precision - t.scale;
    return t.bits + (t.isUnsigned ? 1 : 0);  // compared as bits below
  };
  switch (from.kind) {
    // An unsigned type needs one bit more in a signed one: u8 asks for 9 bits and so fits
    // Integer(16), u32 asks for 33 and fits Integer(64). u64 asks for 65, which no 64-bit integer
    // has, and passes through the decimal branch: 20 * 10 >= 64 * 3 + 1, while 19 digits (190
    // against 193) would be refused.
    case TypeKind::Integer:
      if (to.kind == TypeKind::Integer) return to.bits >= from.bits + (from.isUnsigned ? 1 : 0);
      // 2^bits needs bits * log10(2) digits.
      return to.kind == TypeKind::Decimal && to.scale == 0 &&
             (to.precision == 0 || to.precision * 10 >= from.bits * 3 + 1);
    // Scale and integer digits are compared apart, because a larger scale at the same precision
    // takes room from the front: Decimal(38,10) does not fit Decimal(38,12), which keeps 26 digits
    // before the point instead of 28. An unbounded source fits an unbounded target alone.
    case TypeKind::Decimal:
      return to.kind == TypeKind::Decimal &&
             (to.precision == 0 || (from.precision != 0 && to.scale >= from.scale &&
                                    integerDigits(to) >= integerDigits(from)));
    case TypeKind::Float:
      return to.kind == TypeKind::Float && to.bits >= from.bits;
    // Length 0 means unbounded, so it must not be compared as a number: as a target it takes
    // everything, as a source it fits no bounded target. Binary below follows the same rule.
    case TypeKind::Text:
      return to.kind == TypeKind::Text &&
             (to.length == 0 || (from.length != 0 && to.length >= from.length));
    case TypeKind::Binary:
      return to.kind == TypeKind::Binary &&
             (to.length == 0 || (from.length != 0 && to.length >= from.length));
    // A finer fraction on the target is fine, a coarser one loses digits. The time zone flag has
    // to be equal, since adding or dropping a zone changes what the value means.
    case TypeKind::Time:
    case TypeKind::Timestamp:
      return to.kind == from.kind && to.fraction >= from.fraction &&
             to.withTimeZone == from.withTimeZone;
    // An enumeration may become text if its longest label fits. Labels are measured in bytes,
    // which is at least their count of characters, so the test errs on the strict side: "groß"
    // counts as 5. The check for an empty label list has to come before longest is dereferenced.
    case TypeKind::Enumeration: {
      if (to.kind != TypeKind::Text) return to == from;
      const auto longest = std::max_element(
          from.labels.begin(), from.labels.end(),
          [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
      return to.length == 0 || longest == from.labels.end() ||
             to.length >= static_cast<int64_t>(longest->size());
    }
    // A type without a kind of its own is carried as its text form, whose length nobody can bound,
    // so a varchar of any size is refused.
    case TypeKind::Other:
      return to.kind == TypeKind::Text && to.length == 0;
    // The remaining kinds, such as Boolean, Date, Uuid and Json, are compared by kind alone.
    default:
      return to.kind == from.kind;
  }
}

// Fixture with a unit on each of the two scratch databases: definitions are read through either
// one, and copies are created through dst_unit_. Tests put rows in and check results through the
// separate handles srcPg_ and pg_, so what a unit wrote is judged over another path than its own.
class PgTableCreate : public PgSourceTest {
 protected:
  void SetUp() override {
    PgSourceTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, not from this
    // one. Without this line the connects below would run with no databases prepared.
    if (IsSkipped() || HasFatalFailure()) return;
    src_unit_ = &module_.Connect(1, src_->Url());
    dst_unit_ = &module_.Connect(2, db_->Url());
  }

  // Creates the tables as a whole-database copy does: the tables with their unique
  // constraints, then the indexes, then the foreign keys.
  SchemaNotes Create(const std::vector<TableDefinition>& tables) {
    // One list gathers the notes of all tables, in the order the tables and their columns are
    // written, so a test can compare it as a whole.
    SchemaNotes notes;
    for (const TableDefinition& table : tables)
      for (const std::string& sql : PostgresSchema().CreateTableSQL(table, true, notes))
        dst_unit_->ExecSQL(sql);
    for (const TableDefinition& table : tables)
      for (const IndexDefinition& index : table.indexes)
        dst_unit_->ExecSQL(PostgresSchema().CreateIndexSQL(table, index));
    // Foreign keys wait until every table exists. In a cycle such as P to q and q to P, no order
    // of creation would let both be declared along with their tables.
    for (const TableDefinition& table : tables)
      for (const ForeignKeyDefinition& key : table.foreignKeys)
        dst_unit_->ExecSQL(PostgresSchema().AddForeignKeySQL(table, key));
    return notes;
  }

  // Looks the table up in schema public under the name the catalogue holds, not the one in the
  // definition: a table defined as "P" has to be asked for as "p". Each call opens a session of
  // its own on the unit.
  TableDefinition Read(TMoveUnit& unit, const std::string& table) {
    UnitSession session(unit);
    return PostgresSchema().ReadTable(session, {"public", table, {}});
  }

  // Owns the connections behind the two pointers below. As a member of the derived class it is
  // destroyed before the inherited members, src_ and db_ among them.
  TmDB module_;
  // Both pointers stay null until SetUp has passed its skip check.
  TMoveUnit* src_unit_ = nullptr;
  TMoveUnit* dst_unit_ = nullptr;
};

// One column for each kind and for each size or default that is treated differently. The tests'
// expected notes and read-back lines follow the order of this list, and the copy is compared with
// it by position, so a new column needs its line at the same place there.
TableDefinition EveryKind() {
  TableDefinition t;
  // The capitals and the blank force quotes, so the server keeps the name as written and the copy
  // can be read back under the same name.
  t.name = "Alle Typen";
  // Unsigned 32 bits reach 4294967295, beyond a signed 32-bit integer, so the identity has to come
  // out as Integer(64).
  ColumnDefinition id = ColumnOf("id", IntType(32, true), true);
  id.identity = true;
  t.columns = {
      id,
      ColumnOf("b", KindType(TypeKind::Boolean), false, K::Number, "1"),
      ColumnOf("i8", IntType(8), false, K::Number, "-128"),
      ColumnOf("u8", IntType(8, true)),
      ColumnOf("i16", IntType(16)),
      ColumnOf("u16", IntType(16, true)),
      ColumnOf("i24", IntType(24)),
      ColumnOf("u32", IntType(32, true)),
      ColumnOf("i64", IntType(64), true, K::Number, "9223372036854775807"),
      ColumnOf("u64", IntType(64, true)),
      ColumnOf("d38", DecimalType(38, 10), false, K::Number, "-12345.6789"),
      ColumnOf("dany", DecimalType(0, 0)),
      ColumnOf("f32", FloatType(32)),
      ColumnOf("f64", FloatType(64), false, K::Number, "2.5"),
      ColumnOf("t20", SizedType(TypeKind::Text, 20), true, K::Text, "it's"),
      ColumnOf("c5", SizedType(TypeKind::Text, 5, true)),
      ColumnOf("tx", SizedType(TypeKind::Text, 0), false, K::Text, ""),
      ColumnOf("bin16", SizedType(TypeKind::Binary, 16, true)),
      ColumnOf("bin", SizedType(TypeKind::Binary, 0)),
      ColumnOf("dt", KindType(TypeKind::Date), false, K::CurrentDate, "CURRENT_DATE"),
      ColumnOf("dt2", KindType(TypeKind::Date), false, K::Text, "2000-02-29"),
      ColumnOf("tm3", ClockType(TypeKind::Time, 3), false, K::CurrentTime, "CURRENT_TIME"),
      ColumnOf("ttz", ClockType(TypeKind::Time, 6, true)),
      ColumnOf("ts0", ClockType(TypeKind::Timestamp, 0), false, K::CurrentTimestamp, "now()"),
      ColumnOf("tstz", ClockType(TypeKind::Timestamp, 6, true), false, K::CurrentTimestamp,
               "now()"),
      ColumnOf("ts7", ClockType(TypeKind::Timestamp, 7)),
      ColumnOf("iv", KindType(TypeKind::Interval)),
      ColumnOf("u", KindType(TypeKind::Uuid)),
      ColumnOf("j", KindType(TypeKind::Json)),
      ColumnOf("e", EnumType({"klein", "groß", "it's"}), false, K::Text, "klein"),
      ColumnOf("arr", KindType(TypeKind::Other, "integer[]")),
      ColumnOf("expr", SizedType(TypeKind::Text, 0), false, K::Expression, "upper(x)"),
  };
  // A key without a name leaves the naming to the server, and such a name is read back as empty
  // again: "primary key  (id)" with two blanks.
  t.primaryKey = KeyDefinition{"", {"id"}};
  return t;
}

// Checks the copy in three ways: the notes name what changed in a way a user should know, the
// definition read back shows the exact types chosen, and Holds then tests the range of each pair
// without relying on the expected list being right.
TEST_F(PgTableCreate, EveryKindIsCreatedSoThatItHoldsEveryValue) {
  const TableDefinition source = EveryKind();
  const SchemaNotes notes = Create({source});
  // The comparison is exact, so a widening that loses nothing, such as u8 to Integer(16), must
  // stay without a note. u64 is noted because it leaves the integers altogether.
  EXPECT_EQ(notes, (SchemaNotes{
                       "column u64: unsigned 64-bit integer created as numeric(20): no integer "
                       "type here holds every value",
                       "column ts7: timestamp created with 6 digits of a second, the most kept "
                       "here",
                       "column e: enumeration created as varchar(5) with a check of its 3 labels",
                       "column arr: integer[] created as text, holding its text form",
                       "column expr: default (upper(x)) not copied",
                   }));
  const TableDefinition copy = Read(*dst_unit_, "Alle Typen");
  // Defaults come back in the server's own terms: the same "now()" reads as LOCALTIMESTAMP on ts0
  // and as CURRENT_TIMESTAMP on tstz, according to the column's time zone. The default of expr is
  // gone, as its note said, and the check that stands in for the enumeration is reported as not
  // copied.
  EXPECT_EQ(DefinitionLines(copy),
            (Texts{
                "column id: Integer(64) not null identity",
                "column b: Boolean default Number '1'",
                "column i8: Integer(16) default Number '-128'",
                "column u8: Integer(16)",
                "column i16: Integer(16)",
                "column u16: Integer(32)",
                "column i24: Integer(32)",
                "column u32: Integer(64)",
                "column i64: Integer(64) not null default Number '9223372036854775807'",
                "column u64: Decimal(20,0)",
                "column d38: Decimal(38,10) default Number '-12345.6789'",
                "column dany: Decimal(0,0)",
                "column f32: Float(32)",
                "column f64: Float(64) default Number '2.5'",
                "column t20: Text(20) not null default Text 'it's'",
                "column c5: Text(5,fixed)",
                "column tx: Text(0) default Text ''",
                "column bin16: Binary(0)",
                "column bin: Binary(0)",
                "column dt: Date default CurrentDate 'CURRENT_DATE'",
                "column dt2: Date default Text '2000-02-29'",
                "column tm3: Time(3) default CurrentTime 'LOCALTIME'",
                "column ttz: Time(6,tz)",
                "column ts0: Timestamp(0) default CurrentTimestamp 'LOCALTIMESTAMP'",
                "column tstz: Timestamp(6,tz) default CurrentTimestamp 'CURRENT_TIMESTAMP'",
                "column ts7: Timestamp(6)",
                "column iv: Interval",
                "column u: Uuid",
                "column j: Json",
                "column e: Text(5) default Text 'klein'",
                "column arr: Text(0)",
                "column expr: Text(0)",
                "primary key  (id)",
                "not copied: check constraint Alle Typen_e_check",
            }));
  // The loop below pairs columns by index, so a different count must end the test here.
  ASSERT_EQ(copy.columns.size(), source.columns.size());
  for (size_t i = 0; i < source.columns.size(); ++i) {
    const ColumnDefinition& from = source.columns[i];
    if (from.name == "ts7") continue;  // noted: no finer fraction than microseconds here
    // Reports both types on failure, since the column name alone would not tell which limit was
    // too small.
    EXPECT_TRUE(Holds(from.type, copy.columns[i].type))
        << from.name << ": " << TypeText(from.type) << " -> " << TypeText(copy.columns[i].type);
  }
}

// Mixes a reserved word, a blank, a non-ASCII letter and plain capitals. Plain "A" is folded to
// "a", while "B c" and "Größe" keep their case, and keys, indexes and foreign keys must all refer
// to the columns under the same resulting names.
TEST_F(PgTableCreate, KeysIndexesAndForeignKeysWithNamesThatMustBeQuoted) {
  TableDefinition order;
  order.name = "order";
  order.columns = {ColumnOf("A", IntType(32), true),
                   ColumnOf("B c", SizedType(TypeKind::Text, 10), true),
                   ColumnOf("Größe", IntType(64)), ColumnOf("parent_a", IntType(32)),
                   ColumnOf("parent_b", SizedType(TypeKind::Text, 10))};
  order.primaryKey = KeyDefinition{"pk order", {"A", "B c"}};
  // The first constraint has no name and reads back without one. The second has a name the server
  // would not have made up for parent_a, so it has to survive.
  order.uniques = {{"", {"Größe"}}, {"uq_order_parent", {"parent_a"}}};
  // The last field makes the index unique, as the expected "unique index  (parent_b)" shows.
  order.indexes = {{"ix_b", {"B c", "A"}, false}, {"", {"parent_b"}, true}};
  // The table refers to itself through both columns of its primary key, in the key's order. The
  // last two fields are the actions on delete and on update, in that order.
  order.foreignKeys = {
      {"", {"parent_a", "parent_b"}, "", "order", {"A", "B c"}, "CASCADE", "SET NULL"}};
  TableDefinition p;
  p.name = "P";
  p.columns = {ColumnOf("id", IntType(32), true), ColumnOf("q_id", IntType(32))};
  p.primaryKey = KeyDefinition{"", {"id"}};
  // Refers to q, which comes later in the list given to Create, while q refers back to P. An
  // action left empty is not written in the definition's text.
  p.foreignKeys = {{"p_to_q", {"q_id"}, "", "q", {"id"}, "", "RESTRICT"}};
  TableDefinition q;
  q.name = "q";
  q.columns = {ColumnOf("id", IntType(32), true), ColumnOf("p_id", IntType(32))};
  q.primaryKey = KeyDefinition{"", {"id"}};
  q.foreignKeys = {{"", {"p_id"}, "", "P", {"id"}, "SET DEFAULT", ""}};
  // Each type used here has an exact counterpart on the server, so there is nothing to note.
  EXPECT_EQ(Create({order, p, q}), SchemaNotes{});

  EXPECT_EQ(
      DefinitionLines(Read(*dst_unit_, "order")),
      (Texts{
          "column a: Integer(32) not null",
          "column B c: Text(10) not null",
          "column Größe: Integer(64)",
          "column parent_a: Integer(32)",
          "column parent_b: Text(10)",
          "primary key pk order (a, B c)",
          "unique  (Größe)",
          "unique uq_order_parent (parent_a)",
          // ix_b, a name of a key of the table alone elsewhere, is made up as the server would.
          "index  (B c, a)",
          "unique index  (parent_b)",
          "foreign key  (parent_a, parent_b) -> order (a, B c) on delete CASCADE on update "
          "SET NULL",
      }));
  // "P" is a plain name: created unquoted, it takes the server's lower case.
  EXPECT_EQ(DefinitionLines(Read(*dst_unit_, "p")),
            (Texts{
                "column id: Integer(32) not null",
                "column q_id: Integer(32)",
                "primary key  (id)",
                "foreign key p_to_q (q_id) -> q (id) on update RESTRICT",
            }));
  EXPECT_EQ(DefinitionLines(Read(*dst_unit_, "q")),
            (Texts{
                "column id: Integer(32) not null",
                "column p_id: Integer(32)",
                "primary key  (id)",
                "foreign key  (p_id) -> p (id) on delete SET DEFAULT",
            }));
}

// The names the server makes up, which ObjectName gives for keys and indexes without one, at
// the lengths where it shortens the table and the columns.
TEST_F(PgTableCreate, MadeUpNamesAreTheServersOwn) {
  // A name on the server holds at most 63 bytes. For 60 t's and column a the unique constraint
  // keeps 57 of them: 57 + "_a_key" is 63. The primary key, with no column part, keeps 58 before
  // "_pkey".
  const std::string longTable(60, 't');
  const std::string longColumn = std::string(40, 'c') + "ä";
  std::string sharpS;  // 30 two-byte letters: cut at a whole one
  // 60 bytes, which meet a table name of 42. With "key" each part gets 29 bytes, and since 29
  // would split a two-byte letter, the column part ends after 14 letters, at 28 bytes.
  for (int i = 0; i < 30; ++i) sharpS += "ß";
  const struct {
    std::string table;
    std::vector<std::string> columns;
  } cases[] = {{"plain", {"a", "b"}},
               {longTable, {"a"}},
               {"Mixed Case", {longColumn, "b"}},
               {"ü" + std::string(40, 'u'), {sharpS}}};
  for (const auto& c : cases) {
    std::string list;
    // This list of quoted names serves the unique constraint, the foreign key and the index alike,
    // so all three are named from the same columns.
    for (const std::string& column : c.columns)
      list += (list.empty() ? "" : ", ") + PostgresDialect().QuoteName(column);
    const std::string table = PostgresDialect().QuoteName(c.table);
    std::string columns;
    for (const std::string& column : c.columns)
      columns += ", " + PostgresDialect().QuoteName(column) + " int";
    // Names nothing but the table and its columns, so the server has to make up all four names.
    // The foreign key points at its own columns, which is allowed because the unique constraint
    // covers exactly that list.
    pg_->Exec("create table " + table + " (id int primary key" + columns + ", unique (" + list +
              "), foreign key (" + list + ") references " + table + " (" + list + "));" +
              "create index on " + table + " (" + list + ")");
    // The primary key's name is made from the table alone, hence the empty column list.
    std::vector<std::string> expected = {
        pg::ObjectName(c.table, {}, "pkey"), pg::ObjectName(c.table, c.columns, "key"),
        pg::ObjectName(c.table, c.columns, "fkey"), pg::ObjectName(c.table, c.columns, "idx")};
    std::sort(expected.begin(), expected.end());
    // Takes the constraints, and of the indexes those that back no constraint. The quoted table
    // name goes in as a text literal cast to regclass, so it is quoted twice: once as a name and
    // once as a text.
    Texts made =
        pg_->Rows("select conname from pg_constraint where conrelid = " + pg::Literal(table) +
                  "::regclass union select relname from pg_class c join pg_index x on "
                  "x.indexrelid = c.oid where x.indrelid = " +
                  pg::Literal(table) +
                  "::regclass and not exists (select 1 from pg_constraint k where "
                  "k.conindid = c.oid)");
    // A union has no order of its own, and sorting both sides here keeps the server's collation
    // out of the comparison.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, expected) << c.table;
    // Read back, they are names the server made up: none.
    const TableDefinition read = Read(*dst_unit_, c.table);
    // These checks stop the test before an absent key is dereferenced or an empty list is indexed
    // below.
    ASSERT_TRUE(read.primaryKey) << c.table;
    ASSERT_EQ(read.uniques.size(), 1U) << c.table;
    ASSERT_EQ(read.indexes.size(), 1U) << c.table;
    ASSERT_EQ(read.foreignKeys.size(), 1U) << c.table;
    // The joined text is empty exactly when all four names are.
    EXPECT_EQ(read.primaryKey->name + read.uniques[0].name + read.indexes[0].name +
                  read.foreignKeys[0].name,
              "")
        << c.table;
  }
}

// A real table of every type of this server, its copy created from its definition, and the
// mover between them: the edge values of each type arrive as they left, and the copy's
// identity then hands out the value after the highest moved.
TEST_F(PgTableCreate, TheMoverMovesEveryValueIntoTheCopy) {
  // 20000 times 7 bytes, 140000 in all, with a two-byte letter, a tab, a line break and both
  // quotes in each round, so that size and escaping are tested in one value.
  std::string longText;
  for (int i = 0; i < 20000; ++i) longText += "ü\t\n'\"x";
  // Three rows: the low edges, the high edges and nulls. The domain is declared not null, so even
  // the third row needs a value for dom. The label with a quote and a comma is 10 characters long,
  // which gives the varchar(10) expected below.
  srcPg_->Exec(
      "create type mood as enum ('sad', 'it''s, fine');"
      "create domain code as varchar(12) not null;"
      "create table every (id int generated always as identity primary key,"
      " i2 smallint, i4 int, i8 bigint, n38 numeric(38,10), n numeric, r real,"
      " d double precision, m money, c char(5), vc varchar(20), t text, b bytea, dt date,"
      " tm time(3), ttz timetz, ts timestamp(0), tstz timestamptz, iv interval, bo boolean,"
      " u uuid, j json, jb jsonb, e mood, dom code, arr int[], tv tsvector);"
      "insert into every (i2, i4, i8, n38, n, r, d, m, c, vc, t, b, dt, tm, ttz, ts, tstz, iv,"
      " bo, u, j, jb, e, dom, arr, tv) values"
      " (-32768, -2147483648, -9223372036854775808, -9999999999999999999999999999.9999999999,"
      " -12345678901234567890.123456789012345678, -3.4028235e+38, -1.7976931348623157e+308,"
      " -92233720368547758.08, 'ab', '', '', '\\x00ff00', '0001-01-01', '00:00:00',"
      " '00:00:00+14', '0001-01-01 00:00:00', '1970-01-01 00:00:00.000001+00',"
      " '-178000000 years', false, '00000000-0000-0000-0000-000000000000', '{\"b\": 1,"
      " \"a\": [1, 2]}', '{\"b\": 1, \"a\": [1, 2]}', 'sad', 'x', '{1,NULL,-3}', ''),"
      " (32767, 2147483647, 9223372036854775807, 9999999999999999999999999999.9999999999,"
      " 0.00000000000000000000000000000000000001, 1.17549435e-38, 2.2250738585072014e-308,"
      " 92233720368547758.07, 'äöüß€', repeat('ü', 20), " +
      pg::Literal(longText) +
      ", '\\x000001feff00', '9999-12-31', '23:59:59.999', '23:59:59.999999-12',"
      " '9999-12-31 23:59:59', '2000-02-29 12:34:56.789012+05:30',"
      " '1 year 2 mons 3 days 04:05:06.789', true, 'ffffffff-ffff-ffff-ffff-ffffffffffff',"
      " '\"\u00fc\"', '[]', 'it''s, fine', 'ABCDEFGHIJKL', '{}', 'a:1 b:2'),"
      " (null, null, null, null, null, null, null, null, null, null, null, null, null, null,"
      " null, null, null, null, null, null, null, null, null, 'n', null, null)");
  // The definition comes from the server's catalogue, not from a hand-written list, so reading and
  // creating are tested together. Only the name is changed before the copy is created on the
  // destination.
  TableDefinition table = Read(*src_unit_, "every");
  table.name = "moved";
  SchemaNotes notes;
  for (const std::string& sql : PostgresSchema().CreateTableSQL(table, true, notes))
    dst_unit_->ExecSQL(sql);
  EXPECT_EQ(notes, (SchemaNotes{
                       "column m: money created as text, holding its text form",
                       "column e: mood created as varchar(10) with a check of its 2 labels",
                       "column arr: integer[] created as text, holding its text form",
                       "column tv: tsvector created as text, holding its text form",
                   }));

  const RunResult run = RunFromSource(
      "Select1 \"select * from every order by id\";\nBatchMove1 moved \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // One list of expressions is used on both sides, so rows compare as text even where the types
  // differ, as for money against text. The bytes of b are shown in hex.
  const std::string columns =
      "id, i2, i4, i8, n38, n, r, d, m, c, vc, t, encode(b, 'hex'), dt, tm, ttz, ts, tstz, iv, "
      "bo, u, j, jb, e, dom, arr, tv";
  const Texts moved = pg_->Rows("select " + columns + " from moved order by id");
  EXPECT_EQ(moved, srcPg_->Rows("select " + columns + " from every order by id"));
  // Two empty results would be equal as well; this rules that out.
  EXPECT_EQ(moved.size(), 3U);

  // The next value drawn follows the highest id moved, not the first the sequence has.
  UnitSession session(*dst_unit_);
  const ColumnDefinition& id = *table.Column("id");
  // The ids 1 to 3 arrived as given values, which do not advance the sequence. Without this call
  // the insert below would draw 1 and run into the primary key.
  EXPECT_EQ(PostgresSchema().SetIdentityAfterMax(session, table, id).size(), 1U);
  // dom is the one column besides the identity that refuses null, so it alone has to be given.
  pg_->Exec("insert into moved (dom) values ('next')");
  EXPECT_EQ(pg_->Scalar("select max(id) from moved"), "4");
}

// Walks one table through the cases where the highest value is no plain starting point: no rows at
// all, a maximum below the sequence's start, and the largest value of the type.
TEST_F(PgTableCreate, SetIdentityAfterMaxOnAnEmptyTableAndBelowTheStart) {
  TableDefinition table;
  table.name = "Counted Rows";
  // "Id" is a plain name and becomes id on the server, which is why the queries below can write it
  // without quotes while the table name needs them.
  ColumnDefinition id = ColumnOf("Id", IntType(64), true);
  id.identity = true;
  table.columns = {id, ColumnOf("v", IntType(32))};
  EXPECT_EQ(Create({table}), SchemaNotes{});
  UnitSession session(*dst_unit_);
  const std::string quoted = "\"Counted Rows\"";
  // Empty: the first value comes next.
  PostgresSchema().SetIdentityAfterMax(session, table, table.columns[0]);
  pg_->Exec("insert into " + quoted + " (v) values (1)");
  EXPECT_EQ(pg_->Scalar("select max(id) from " + quoted), "1");
  // Only values below the sequence's start: its start comes next.
  pg_->Exec("delete from " + quoted + "; insert into " + quoted + " values (-5, 2)");
  // The highest value is now -5, and -4 would lie below the sequence's minimum. The next draw
  // gives 1, which is free again because the row that had it was deleted.
  PostgresSchema().SetIdentityAfterMax(session, table, table.columns[0]);
  pg_->Exec("insert into " + quoted + " (v) values (3)");
  EXPECT_EQ(pg_->Rows("select id, v from " + quoted + " order by v"), (Texts{"-5|2", "1|3"}));
  // At the top of the type: set, and the next draw is refused rather than repeating a key.
  pg_->Exec("insert into " + quoted + " values (9223372036854775807, 4)");
  PostgresSchema().SetIdentityAfterMax(session, table, table.columns[0]);
  // Reads the position without drawing. pg_sequences shows null here for a sequence that has not
  // been used, so the number also proves that the value counts as handed out.
  EXPECT_EQ(pg_->Scalar("select last_value from pg_sequences where sequencename = "
                        "'Counted Rows_id_seq'"),
            "9223372036854775807");
}

// The kinds this server has no type of its own for (unsigned integers, 8- and 24-bit ones,
// an enumeration without a type) come from another server: MariaDB's edge values arrive
// unchanged in the types created for them. (The MariaDB driver hands an unsigned bigint
// over as a signed 64-bit integer and refuses the row of one above that: the largest moved.)
TEST_F(PgTableCreate, ValuesOfTypesThisServerLacksArriveFromMariadb) {
  MyServer my;
  TARLIC_MY_SERVER_FROM_ENV(my);
  const MyScratchDatabase source(my);
  // Units 1 and 2 are taken by SetUp. This connection only prepares the source table; the script
  // run below opens its own.
  TMoveUnit& mysql = module_.Connect(3, source.Url());
  mysql.ExecSQL(
      "create table other (id int primary key, i8 tinyint, u8 tinyint unsigned, u16 smallint "
      "unsigned, i24 mediumint, u24 mediumint unsigned, u32 int unsigned, u64 bigint unsigned, "
      "d decimal(38,10), f float, dbl double, c char(5), vc varchar(20), tx longtext, bin "
      "binary(4), vb varbinary(10), dt date, tm time(6), dtm datetime(6), e enum('S','M','XL'))");
  mysql.ExecSQL(
      "insert into other values (1, -128, 0, 0, -8388608, 0, 0, 0, "
      "-9999999999999999999999999999.9999999999, -0.25, -1.7976931348623157e308, 'ab', '', '', "
      "x'00ff', x'', '1000-01-01', '00:00:00', '1000-01-01 00:00:00', 'S'), (2, 127, 255, "
      "65535, 8388607, 16777215, 4294967295, 9223372036854775807, "
      "9999999999999999999999999999.9999999999, 1.5, 2.2250738585072014e-308, 'äöüß€', "
      "repeat('ü', 20), repeat('\\'x\\n', 5000), x'00000000', x'ff00ff00ff00ff00ff00', "
      "'9999-12-31', '23:59:59.999999', '9999-12-31 23:59:59.999999', 'XL'), (3, null, null, "
      "null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
      "null, null, null)");

  // Written by hand with the kinds MariaDB's columns stand for. Names and order follow the source
  // table, because the mover is fed by "select *".
  TableDefinition table;
  table.name = "other";
  table.columns = {ColumnOf("id", IntType(32), true),
                   ColumnOf("i8", IntType(8)),
                   ColumnOf("u8", IntType(8, true)),
                   ColumnOf("u16", IntType(16, true)),
                   ColumnOf("i24", IntType(24)),
                   ColumnOf("u24", IntType(24, true)),
                   ColumnOf("u32", IntType(32, true)),
                   ColumnOf("u64", IntType(64, true)),
                   ColumnOf("d", DecimalType(38, 10)),
                   ColumnOf("f", FloatType(32)),
                   ColumnOf("dbl", FloatType(64)),
                   ColumnOf("c", SizedType(TypeKind::Text, 5, true)),
                   ColumnOf("vc", SizedType(TypeKind::Text, 20)),
                   ColumnOf("tx", SizedType(TypeKind::Text, 0)),
                   ColumnOf("bin", SizedType(TypeKind::Binary, 4, true)),
                   ColumnOf("vb", SizedType(TypeKind::Binary, 10)),
                   ColumnOf("dt", KindType(TypeKind::Date)),
                   ColumnOf("tm", ClockType(TypeKind::Time, 6)),
                   ColumnOf("dtm", ClockType(TypeKind::Timestamp, 6)),
                   ColumnOf("e", EnumType({"S", "M", "XL"}))};
  table.primaryKey = KeyDefinition{"PRIMARY", {"id"}};
  Create({table});

  // Connects the script to MariaDB as unit 1 and to the PostgreSQL scratch database as unit 2;
  // RunFromSource would not take this source.
  const RunResult run = RunScriptIn(
      TARLIC_BINARY, dir_,
      "Connect1 \"" + source.Url() + "\";\n" + ConnectLine(2, *db_) +
          "Select1 \"select * from other order by id\";\nBatchMove1 other \"\" batAppend off "
          "off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // The same text the source built with repeat: 5000 times 3 characters gives the 15000 expected
  // for length(tx). The long value is compared by length and md5, so a failure does not print all
  // of it.
  std::string quoted;
  for (int i = 0; i < 5000; ++i) quoted += "'x\n";
  std::string twentyU;
  for (int i = 0; i < 20; ++i) twentyU += "ü";
  // The fixed-size c comes back padded to its five characters, "ab   ", and the binary columns are
  // shown in hex, so trailing zero bytes stay visible.
  EXPECT_EQ(pg_->Rows("select id, i8, u8, u16, i24, u24, u32, u64, d, f, dbl, c, vc, length(tx), "
                      "md5(tx), encode(bin, 'hex'), encode(vb, 'hex'), dt, tm, dtm, e from other "
                      "order by id"),
            (Texts{
                "1|-128|0|0|-8388608|0|0|0|-9999999999999999999999999999.9999999999|-0.25|"
                "-1.7976931348623157e+308|ab   ||0|d41d8cd98f00b204e9800998ecf8427e|00ff0000||"
                "1000-01-01|00:00:00|1000-01-01 00:00:00|S",
                "2|127|255|65535|8388607|16777215|4294967295|9223372036854775807|"
                "9999999999999999999999999999.9999999999|1.5|2.2250738585072014e-308|äöüß€|" +
                    twentyU + "|15000|" + pg_->Scalar("select md5(" + pg::Literal(quoted) + ")") +
                    "|00000000|ff00ff00ff00ff00ff00|9999-12-31|23:59:59.999999|9999-12-31 "
                    "23:59:59.999999|XL",
                "3|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
            }));
}

// Names, labels and defaults that close a quote and run a statement of their own reach the
// server as what they are, in every statement written and asked.
TEST_F(PgTableCreate, HostileNamesAndTextsStayNamesAndTexts) {
  // The table that must survive. Every name and text below tries to drop it.
  pg_->Exec("create table victim (id int)");
  // Closes a quoted name, a text literal and a bracket in turn, comments out the rest and ends in
  // a backslash. At 28 bytes it still fits the made-up check name in full: 28 + 1 + 28 + "_check"
  // is exactly 63, so a longer text would change the name expected at the end.
  const std::string hostile = "x\"'); drop table victim; --\\";
  TableDefinition table;
  table.name = hostile;
  ColumnDefinition id = ColumnOf(hostile + "id", IntType(32), true);
  id.identity = true;
  // The same text serves as column name, label and default, so it passes through name quoting and
  // literal quoting within one column definition.
  table.columns = {id, ColumnOf(hostile, EnumType({hostile, "b"}), false, K::Text, hostile),
                   ColumnOf("n", IntType(32), false, K::Number, "1); drop table victim; --")};
  table.primaryKey = KeyDefinition{hostile + "pk", {hostile + "id"}};
  table.uniques = {{hostile + "uq", {"n"}}};
  table.indexes = {{hostile + "ix", {hostile}, false}};
  table.foreignKeys = {{hostile + "fk", {"n"}, "", hostile, {hostile + "id"}, "", ""}};
  Create({table});
  UnitSession session(*dst_unit_);
  // This statement is built from the table and column names too, so it is run with them as well.
  PostgresSchema().SetIdentityAfterMax(session, table, table.columns[0]);

  // The count itself hardly matters: had victim been dropped, the query would fail.
  EXPECT_EQ(pg_->Scalar("select count(*) from victim"), "0");
  UnitSession read(*dst_unit_);
  std::vector<CatalogTable> tables = PostgresSchema().UserTables(read);
  // victim and the new table, in that order, which the index 1 below relies on.
  ASSERT_EQ(tables.size(), 2U);
  EXPECT_EQ(tables[1].name, "x\"'); drop table victim; --\\") << tables[1].reference;
  // Reads through the catalogue entry that UserTables returned, so the listed name and reference
  // have to lead back to the table without being written again by the test.
  EXPECT_EQ(DefinitionLines(PostgresSchema().ReadTable(read, tables[1])),
            (Texts{
                "column " + hostile + "id: Integer(32) not null identity",
                "column " + hostile + ": Text(" + std::to_string(hostile.size()) +
                    ") default Text '" + hostile + "'",
                // Not a number: left out rather than refusing the table.
                "column n: Integer(32)",
                "primary key " + hostile + "pk (" + hostile + "id)",
                "unique " + hostile + "uq (n)",
                "index " + hostile + "ix (" + hostile + ")",
                "foreign key " + hostile + "fk (n) -> " + hostile + " (" + hostile + "id)",
                "not copied: check constraint " + hostile + "_" + hostile + "_check",
            }));
}

}  // namespace
}  // namespace tarlic::test
