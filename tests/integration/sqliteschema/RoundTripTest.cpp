// Definitions written as other servers' catalogues give them, created here with SQLite's
// DDL and read back: the types hold every value of the original, and keys, indexes and
// foreign keys come back as created; a move of edge values of each type into a created
// table gives back every value unchanged, and the identity goes on after the highest key.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "SchemaFixture.h"
#include "Values.h"
#include "dataset/DataSet.h"
#include "move/BatchMover.h"
#include "move/MoveSettings.h"

namespace tarlic::test {
namespace {

// What size means depends on the kind: bits for Integer and Float, precision for Decimal, length
// for Text and Binary, digits of a second's fraction for Time and Timestamp. Other kinds ignore
// it, and scale counts for Decimal alone. So (Integer, 8) is an 8-bit integer and (Decimal, 38,
// 10) is Decimal(38,10).
ColumnDefinition Column(std::string name, TypeKind kind, int size = 0, int scale = 0) {
  ColumnDefinition column;
  column.name = std::move(name);
  column.type.kind = kind;
  switch (kind) {
    case TypeKind::Integer:
    case TypeKind::Float:
      column.type.bits = size;
      break;
    case TypeKind::Decimal:
      column.type.precision = size;
      column.type.scale = scale;
      break;
    case TypeKind::Text:
    case TypeKind::Binary:
      // Left at 0 the length is unlimited: memo is created as plain TEXT and reads back as Text 0.
      column.type.length = size;
      break;
    case TypeKind::Time:
    case TypeKind::Timestamp:
      column.type.fraction = size;
      break;
    default:
      break;
  }
  return column;
}

// Like the helpers below, takes the column by value and returns the changed copy, so calls nest in
// any order around Column(). The text stays empty for kinds that need none, such as CurrentDate.
ColumnDefinition With(ColumnDefinition column, ColumnDefault::Kind kind, std::string text = {}) {
  column.defaultValue = {kind, std::move(text)};
  return column;
}
ColumnDefinition NotNull(ColumnDefinition column) {
  column.notNull = true;
  return column;
}
// The width decides what becomes of the flag: 32 bits come back as INT UNSIGNED, but 64 bits reach
// 18446744073709551615, beyond SQLite's signed integers, and are created as NUMERIC(20,0).
ColumnDefinition Unsigned(ColumnDefinition column) {
  column.type.isUnsigned = true;
  return column;
}
// For text the flag survives as CHAR(n); a fixed binary is created as VARBINARY(n) and reads back
// without it.
ColumnDefinition Fixed(ColumnDefinition column) {
  column.type.fixed = true;
  return column;
}
ColumnDefinition Zoned(ColumnDefinition column) {
  column.type.withTimeZone = true;
  return column;
}

// A table of every kind, as a catalogue of another server would describe it: an identity
// key, names that must be quoted, defaults of each kind.
TableDefinition EdgeTable() {
  using K = TypeKind;
  using D = ColumnDefault::Kind;
  // The order of the columns is a contract with EdgeRows, whose rows hold 27 values matched to
  // these columns by position alone. A column added, removed or moved here needs the same change
  // in each row there.
  TableDefinition t;
  // The schema is not carried over: the table reads back with nothing before the dot.
  t.schema = "public";
  t.name = "Edge Values";
  ColumnDefinition id = NotNull(Column("ID", K::Integer, 32));
  id.identity = true;
  ColumnDefinition level = Column("level", K::Enumeration);
  // The longest label sets the length of the created VARCHAR, counted in characters: "größer" has
  // 6, though it takes 8 bytes in UTF-8.
  level.type.labels = {"small", "größer"};
  ColumnDefinition other = Column("tags", K::Other);
  other.type.native = "tsvector";
  // Some defaults do not come back as given. The text "true" of ok reads back as number 1, and
  // nextval('o') is dropped with a note, which leaves "order" NOT NULL without a default, so each
  // row must bring a value for it.
  t.columns = {
      id,
      Column("i8", K::Integer, 8),
      With(Column("i16", K::Integer, 16), D::Number, "-1"),
      Column("i32", K::Integer, 32),
      Column("i64", K::Integer, 64),
      Unsigned(Column("u32", K::Integer, 32)),
      Unsigned(Column("u64", K::Integer, 64)),
      Column("d38", K::Decimal, 38, 10),
      With(Column("d18", K::Decimal, 18, 4), D::Number, "0.5"),
      Column("f32", K::Float, 32),
      Column("f64", K::Float, 64),
      NotNull(With(Column("ok", K::Boolean), D::Text, "true")),
      Column("memo", K::Text),
      With(Column("Größe", K::Text, 20), D::Text, "it's"),
      Fixed(Column("code", K::Text, 3)),
      Column("data", K::Binary),
      Fixed(Column("hash", K::Binary, 16)),
      With(Column("day", K::Date), D::CurrentDate),
      With(Column("at", K::Time, 6), D::CurrentTime),
      With(Column("stamp", K::Timestamp, 6), D::CurrentTimestamp),
      Zoned(Column("zoned", K::Timestamp, 3)),
      Column("uid", K::Uuid),
      Column("doc", K::Json),
      level,
      Column("span", K::Interval),
      other,
      NotNull(With(Column("order", K::Integer, 32), D::Expression, "nextval('o')")),
  };
  // A key of this one identity column is what lets ID become the rowid; its name is kept all the
  // same.
  t.primaryKey = KeyDefinition{"edge_pk", {"ID"}};
  // The second constraint has no name and must read back with none. The rows of EdgeRows keep to
  // both constraints, the last one by NULLs, which SQLite treats as distinct from each other.
  t.uniques = {{"edge_code", {"code", "Größe"}}, {"", {"i64"}}};
  return t;
}

// Adds creating a table from a definition to the schema fixture; each test then compares what
// SQLite reports with what was asked for.
class RoundTripTest : public SchemaTest {
 protected:
  // Creates the table on the connection under test and returns the notes on what could not be
  // kept. Without withUniques the unique constraints are left out, to be added later through
  // AddUniqueSQL.
  SchemaNotes Create(const TableDefinition& table, bool withUniques = true) {
    SchemaNotes notes;
    for (const std::string& sql : Schema().CreateTableSQL(table, withUniques, notes))
      Unit().ExecSQL(sql);
    return notes;
  }
};

TEST_P(RoundTripTest, ACreatedTableReadsBackWithTypesThatHoldEveryValue) {
  const SchemaNotes notes = Create(EdgeTable());
  // The whole list is compared, so a note too many fails as well: f32 widened to DOUBLE and hash
  // losing its fixed length are expected to pass without one. The notes follow the order of the
  // columns.
  EXPECT_EQ(notes, (SchemaNotes{
                       "column u64: unsigned 64-bit integer created as NUMERIC(20,0)",
                       "column zoned: time zone kept in the declared type only: SQLite stores "
                       "the values as text",
                       "column level: enumeration created as VARCHAR(6)",
                       "column span: interval created as TEXT (its text form)",
                       "column tags: tsvector created as TEXT (its text form)",
                       "column order: default nextval('o') not copied",
                   }));
  // The identity is the rowid, 64 bits wide; a 32-bit float is a double here.
  EXPECT_EQ(DefinitionText(Read("Edge Values")),
            "table .Edge Values\n"
            "column ID: Integer 64 [INTEGER] not null identity\n"
            "column i8: Integer 8 [TINYINT]\n"
            "column i16: Integer 16 [SMALLINT] default number -1\n"
            "column i32: Integer 32 [INT]\n"
            "column i64: Integer 64 [BIGINT]\n"
            "column u32: Integer 32 unsigned [INT UNSIGNED]\n"
            "column u64: Decimal(20,0) [NUMERIC(20,0)]\n"
            "column d38: Decimal(38,10) [NUMERIC(38,10)]\n"
            "column d18: Decimal(18,4) [NUMERIC(18,4)] default number 0.5\n"
            "column f32: Float 64 [DOUBLE]\n"
            "column f64: Float 64 [DOUBLE]\n"
            "column ok: Boolean [BOOLEAN] not null default number 1\n"
            "column memo: Text 0 [TEXT]\n"
            "column Größe: Text 20 [VARCHAR(20)] default text it's\n"
            "column code: Text 3 fixed [CHAR(3)]\n"
            "column data: Binary 0 [BLOB]\n"
            "column hash: Binary 16 [VARBINARY(16)]\n"
            "column day: Date [DATE] default current date\n"
            "column at: Time(6) [TIME] default current time\n"
            "column stamp: Timestamp(6) [TIMESTAMP] default current timestamp\n"
            "column zoned: Timestamp(3) tz [TIMESTAMP WITH TIME ZONE(3)]\n"
            "column uid: Uuid [UUID TEXT]\n"
            "column doc: Json [JSON TEXT]\n"
            "column level: Text 6 [VARCHAR(6)]\n"
            "column span: Text 0 [TEXT]\n"
            "column tags: Text 0 [TEXT]\n"
            "column order: Integer 32 [INT] not null\n"
            "primary key edge_pk (ID)\n"
            "unique edge_code (code,Größe)\n"
            "unique  (i64)\n");
}

// Secondary indexes, unique constraints and foreign keys come after the rows: a cycle of two
// tables and a table referring to itself.
TEST_P(RoundTripTest, IndexesUniquesAndForeignKeysAddedLaterReadBack) {
  using K = TypeKind;
  // Parent refers to child and child to Parent, so neither table could be created with its foreign
  // keys after the other.
  TableDefinition parent;
  parent.name = "Parent";
  parent.columns = {NotNull(Column("id", K::Integer, 64)), Column("code", K::Text, 5),
                    Column("favourite", K::Integer, 64)};
  parent.primaryKey = KeyDefinition{"", {"id"}};
  parent.uniques = {{"parent_code", {"code"}}};
  // The last member says whether the index is unique. These two cover a name without the table's
  // name in front and no name at all; child_up below already starts with its table's name.
  parent.indexes = {{"by_favourite", {"favourite", "code"}, false}, {"", {"code", "id"}, true}};
  parent.foreignKeys = {{"", {"favourite"}, "", "child", {"n"}, "SET NULL", ""}};
  TableDefinition child;
  child.name = "child";
  child.columns = {NotNull(Column("n", K::Integer, 32)), NotNull(Column("parent", K::Integer, 64)),
                   Column("up", K::Integer, 32)};
  // The key of two columns does not make n unique by itself, and SQLite accepts only a primary key
  // or unique columns as the parent of a foreign key. Without the constraint on n, statements that
  // check Parent's key would fail with a mismatch once foreign_keys is on.
  child.primaryKey = KeyDefinition{"", {"n", "parent"}};
  child.uniques = {{"", {"n"}}};  // the parent key of Parent's foreign key
  child.indexes = {{"child_up", {"up"}, false}};
  // Without parent columns: Parent's primary key.
  child.foreignKeys = {{"child_parent", {"parent"}, "", "Parent", {}, "CASCADE", "RESTRICT"},
                       {"to self", {"up", "parent"}, "", "child", {"n", "parent"}, "", "CASCADE"}};

  // Both tables exist before anything refers to them, and the false keeps the unique constraints
  // for the next loop.
  for (const TableDefinition* table : {&parent, &child}) Create(*table, false);
  for (const TableDefinition* table : {&parent, &child}) {
    for (const KeyDefinition& key : table->uniques)
      Unit().ExecSQL(Schema().AddUniqueSQL(*table, key));
    for (const IndexDefinition& index : table->indexes)
      Unit().ExecSQL(Schema().CreateIndexSQL(*table, index));
  }
  // SQLite's ALTER TABLE cannot give existing columns a foreign key, so the clause has to get into
  // the table's CREATE TABLE text. That is why this is a call on the session and not a statement
  // to run, and why the text's ending matters below.
  for (const TableDefinition* table : {&parent, &child})
    for (const ForeignKeyDefinition& key : table->foreignKeys)
      Schema().AddForeignKey(Session(), *table, key);

  // A table whose text goes on after its columns takes no clause there.
  Unit().ExecSQL("create table options (id int primary key, parent int) without rowid");
  // A name is enough here: the refusal depends on the text SQLite stored for the table, which ends
  // in "without rowid". The key has no name, so the message calls it options.
  TableDefinition options;
  options.name = "options";
  try {
    Schema().AddForeignKey(Session(), options, {"", {"parent"}, "", "options", {"id"}, "", ""});
    // Records the failure and goes on, so the checks after the try block still run.
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot add the foreign key options to table \"options\": its CREATE TABLE text "
              "does not end in the parenthesis closing its columns");
  }
  // A refused key must leave the table as it was.
  EXPECT_TRUE(Read("options").foreignKeys.empty());

  // An index name unique in the whole database: the table's name in front unless it is
  // there already (in any case), and an unnamed one named for its columns. A unique constraint
  // added after CREATE TABLE is a unique index.
  EXPECT_EQ(DefinitionText(Read("Parent")),
            "table .Parent\n"
            "column id: Integer 64 [BIGINT] not null\n"
            "column code: Text 5 [VARCHAR(5)]\n"
            "column favourite: Integer 64 [BIGINT]\n"
            "primary key  (id)\n"
            "unique index parent_code (code)\n"
            "index Parent_by_favourite (favourite,code)\n"
            "unique index Parent_code_id_idx (code,id)\n"
            "foreign key  (favourite) -> .child (n) delete SET NULL update \n");
  // Unnamed, the unique constraint on n becomes child_n_key, from table, column and "key". The key
  // child_parent was given no parent columns and reads back with Parent's primary key, id, filled
  // in.
  EXPECT_EQ(DefinitionText(Read("child")),
            "table .child\n"
            "column n: Integer 32 [INT] not null\n"
            "column parent: Integer 64 [BIGINT] not null\n"
            "column up: Integer 32 [INT]\n"
            "primary key  (n,parent)\n"
            "unique index child_n_key (n)\n"
            "index child_up (up)\n"
            "foreign key child_parent (parent) -> .Parent (id) delete CASCADE update RESTRICT\n"
            "foreign key to self (up,parent) -> .child (n,parent) delete  update CASCADE\n");

  // The keys hold once SQLite is asked to check them.
  Unit().ExecSQL("pragma foreign_keys = on");
  // The cycle can be entered because favourite stays NULL, and a NULL foreign key is not checked;
  // child has no row yet that it could refer to.
  Unit().ExecSQL("insert into Parent (id, code) values (1, 'a')");
  // The column up is NULL, which exempts the whole two-column key to child itself; child_parent
  // finds the Parent just inserted.
  Unit().ExecSQL("insert into child (n, parent) values (1, 1)");
  // No Parent has id 99.
  EXPECT_THROW(Unit().ExecSQL("insert into child (n, parent) values (2, 99)"), std::exception);
  Unit().ExecSQL("delete from Parent where id = 1");
  TDataSet* left = nullptr;
  // ASSERT and not EXPECT, since the next lines use left.
  ASSERT_TRUE(Unit().OpenQuery("select count(*) from child", left));
  EXPECT_EQ(left->Fields(0).AsInteger(), 0);  // on delete cascade
  left->Close();
}

// At least 200 KiB of text mixing characters of one, two and three bytes, so that a piece cut at a
// byte count may split one. Each line ends in the offset where it began, so a lost or repeated
// piece changes the text.
std::string LongText() {
  std::string text;
  while (text.size() < 200 * 1024) text += "Größe ✓ 世界 " + std::to_string(text.size()) + "\n";
  return text;
}
// A fixed pattern over the whole byte range, zeros included, that gives the same bytes at each
// call: 0, then 7919 >> 3 = 989, of which the low byte 0xDD stays, then 0xBB.
std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

// Rows of edge values for EdgeTable, every column in its order; the last is mostly NULL.
std::vector<Row> EdgeRows(int doubleDigits) {
  using L = std::numeric_limits<int64_t>;
  // These rows are both what is inserted and what is expected back, so the doubles pass through
  // DoubleKept with the backend's digits before either use. The second row has empty texts, which
  // must not come back as NULL, and binaries with zero bytes, hence the explicit length 4. The
  // last gives values just to the NOT NULL columns ID, ok and "order"; its NULLs are explicit, so
  // no default steps in.
  return {
      {Int(1),
       Int(-128),
       Int(-32768),
       Int(INT32_MIN),
       Int(L::min()),
       Int(0),
       Dec("0"),
       Dec("-9999999999999999999999999999.9999999999"),
       Dec("-99999999999999.9999"),
       Dbl(DoubleKept(-3.4028234663852886e38, doubleDigits)),
       Dbl(DoubleKept(-DBL_MAX, doubleDigits)),
       Bool(false),
       Text(LongText()),
       Text("Größe ✓ 世界 it's"),
       Text("abc"),
       Bin(Bytes(64 * 1024)),
       Bin(Bytes(16)),
       Day(1, 1, 1),
       Clock(0, 0, 0, 0),
       Stamp(1600, 2, 29, 0, 0, 0, 1),
       Stamp(2024, 2, 29, 12, 30, 45, 123000),
       Text("123e4567-e89b-12d3-a456-426614174000"),
       Text("{\"a\": [1, 2.50, \"x\"]}"),
       Text("small"),
       Text("1 day 02:03:04.5"),
       Text("'a':1 'b':2"),
       Int(0)},
      {Int(2), Int(127), Int(32767), Int(INT32_MAX), Int(L::max()), Int(4294967295),
       Dec("18446744073709551615"), Dec("9999999999999999999999999999.9999999999"),
       Dec("99999999999999.9999"), Dbl(DoubleKept(1.401298464324817e-45, doubleDigits)),
       Dbl(DoubleKept(DBL_MIN, doubleDigits)), Bool(true), Text(""), Text(""), Text("äöü"),
       Bin(std::string("\0\x01\xff\0", 4)), Bin(std::string(16, '\0')), Day(9999, 12, 31),
       Clock(23, 59, 59, 999999), Stamp(9999, 12, 31, 23, 59, 59, 999999),
       Stamp(1970, 1, 1, 0, 0, 0, 0),
       // Digits only, and a JSON number: texts that numeric affinity would turn into numbers.
       Text("12345678901234567890123456789012"), Text("12345678901234567890.50"), Text("größer"),
       Text("-178000000 years"), Text(""), Int(-1)},
      {Int(3), Null(), Null(),     Null(), Null(), Null(), Null(), Null(), Null(),
       Null(), Null(), Bool(true), Null(), Null(), Null(), Null(), Null(), Null(),
       Null(), Null(), Null(),     Null(), Null(), Null(), Null(), Null(), Int(2)},
  };
}

// The rows take the path of a real move: bound as parameters into a source database, read from
// there by the mover, written to the created table on connection 1 and compared with EdgeRows.
TEST_P(RoundTripTest, EdgeValuesMoveIntoACreatedTableUnchanged) {
  const TableDefinition table = EdgeTable();
  Create(table);
  // The source: the same definition in a database of its own, on connection 2.
  auto sourceDb = B().Create(dir_, "source");
  TMoveUnit& source = db_.Connect(2, sourceDb->Url());
  SchemaNotes notes;
  // Create() would run these on the connection under test, so they are run on the source directly.
  // The notes are those of the target's table and are not looked at again.
  for (const std::string& sql : Schema().CreateTableSQL(table, true, notes)) source.ExecSQL(sql);

  // One quoted list of names serves the insert, the mover's select and the final select, so index
  // c means the same column throughout. Quoting is needed for names such as "order".
  std::string names, marks;
  for (const ColumnDefinition& column : table.columns) {
    names += (names.empty() ? "" : ", ") + SqliteDialect().QuoteName(column.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  const std::vector<Row> rows = EdgeRows(B().DoubleDigits());
  auto insert =
      source.PrepareQuery("insert into \"Edge Values\" (" + names + ") values (" + marks + ")");
  for (const Row& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) insert->Params()[static_cast<int>(c)].SetValue(row[c]);
    insert->ExecSQL();
  }
  // Lets go of the prepared insert now; left to the end of the test it would outlive the source's
  // connection, which is closed below.
  insert.reset();

  source.SetSelect("select " + names + " from \"Edge Values\"");
  TDBMove* mover = db_.PrepareMove(2, 1, TMoveTable{"\"Edge Values\"", "Edge Values"});
  ASSERT_NE(mover, nullptr);
  const TMoveResult& result = mover->Execute(TMoveSettings{});
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
  EXPECT_EQ(result.AppendCount, 3);
  source.Disconnect();

  TDataSet* moved = nullptr;
  // The order by matters: the keys 1, 2, 3 bring the rows back in the order of EdgeRows, against
  // which they are compared by position.
  ASSERT_TRUE(Unit().OpenQuery("select " + names + " from \"Edge Values\" order by ID", moved));
  size_t r = 0;
  for (; !moved->Eof() && r < rows.size(); moved->Next(), ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Value& got = moved->Fields(static_cast<int>(c)).AsVariant();
      // The type is compared apart from the value, to show a text of digits that came back as a
      // number, or a decimal that came back as a double.
      EXPECT_EQ(got.type(), rows[r][c].type()) << "row " << r << " " << table.columns[c].name;
      EXPECT_TRUE(got == rows[r][c])
          << "row " << r << " " << table.columns[c].name << ": got "
          << ::testing::PrintToString(got) << ", expected " << ::testing::PrintToString(rows[r][c]);
    }
  }
  moved->Close();
  // Fewer rows than expected end the loop early without a failed comparison; this catches them.
  EXPECT_EQ(r, rows.size());
}

TEST_P(RoundTripTest, TheIdentityGoesOnAfterTheHighestKey) {
  TableDefinition table;
  table.name = "numbered";
  ColumnDefinition id = NotNull(Column("id", TypeKind::Integer, 64));
  id.identity = true;
  table.columns = {id, Column("v", TypeKind::Text, 10)};
  table.primaryKey = KeyDefinition{"", {"id"}};
  Create(table);
  // Inserts a row without a key and returns the highest id, which is the new row's, as numbering
  // goes on above all keys present. Each call leaves its row in the table.
  const auto next = [&] {
    Unit().ExecSQL("insert into numbered (v) values ('next')");
    TDataSet* q = nullptr;
    EXPECT_TRUE(Unit().OpenQuery("select max(id) from numbered", q));
    const int64_t id = q->Fields(0).AsInteger();
    q->Close();
    return id;
  };

  // Empty: numbering starts at 1.
  Schema().SetIdentityAfterMax(Session(), table, table.columns[0]);
  // This row stays, so the table holds 1, 41 and 1000 after the next insert.
  EXPECT_EQ(next(), 1);
  // Rows moved in with their keys, the highest of them deleted again: AUTOINCREMENT alone
  // would go on after the deleted one.
  Unit().ExecSQL("insert into numbered (id, v) values (41, 'a'), (1000, 'b')");
  // SQLite's record of the highest key given stays at 1000 after the delete, while the highest key
  // present is 41.
  Unit().ExecSQL("delete from numbered where id = 1000");
  const std::vector<std::string> run =
      Schema().SetIdentityAfterMax(Session(), table, table.columns[0]);
  // The statements that were run are returned: two for a table with AUTOINCREMENT, none for the
  // plain one below.
  EXPECT_EQ(run.size(), 2u);
  // 41 + 1; without the call it would be 1001.
  EXPECT_EQ(next(), 42);

  // A rowid without AUTOINCREMENT follows the highest key by itself: nothing to run.
  Unit().ExecSQL("create table plain (id integer primary key, v text)");
  Unit().ExecSQL("insert into plain values (7, 'x')");
  TableDefinition plain = Read("plain");
  // The identity flag is set with or without AUTOINCREMENT, so it does not tell whether there is a
  // number to reset.
  EXPECT_TRUE(plain.columns[0].identity);
  EXPECT_TRUE(Schema().SetIdentityAfterMax(Session(), plain, plain.columns[0]).empty());
}

// SQLite numbers only the one column of a primary key: any other identity is a plain column,
// said so in the notes.
TEST_P(RoundTripTest, AnIdentityTheRowidCannotBeIsAPlainColumn) {
  // The key has two columns, so a cannot be the rowid and stays a 32-bit INT without numbering,
  // while b takes the usual NUMERIC(20,0) of an unsigned 64-bit column.
  TableDefinition table;
  table.name = "pairs";
  ColumnDefinition a = NotNull(Column("a", TypeKind::Integer, 32));
  a.identity = true;
  ColumnDefinition big = NotNull(Unsigned(Column("b", TypeKind::Integer, 64)));
  table.columns = {a, big};
  table.primaryKey = KeyDefinition{"", {"a", "b"}};
  EXPECT_EQ(Create(table),
            (SchemaNotes{"column a: identity not kept (SQLite numbers only a table's one "
                         "primary key column)",
                         "column b: unsigned 64-bit integer created as NUMERIC(20,0)"}));
  EXPECT_EQ(DefinitionText(Read("pairs")),
            "table .pairs\n"
            "column a: Integer 32 [INT] not null\n"
            "column b: Decimal(20,0) [NUMERIC(20,0)] not null\n"
            "primary key  (a,b)\n");

  // The opposite case: the identity is the whole key, so numbering wins over range. A
  // NUMERIC(20,0) column could not be the rowid, hence INTEGER, with the note giving the highest
  // value it holds, 2^63 - 1.
  TableDefinition wide;
  wide.name = "wide";
  ColumnDefinition id = NotNull(Unsigned(Column("id", TypeKind::Integer, 64)));
  id.identity = true;
  wide.columns = {id};
  wide.primaryKey = KeyDefinition{"wide_pk", {"id"}};
  EXPECT_EQ(Create(wide), (SchemaNotes{"column id: unsigned 64-bit identity created as INTEGER "
                                       "(values up to 9223372036854775807)"}));
  EXPECT_EQ(DefinitionText(Read("wide")),
            "table .wide\n"
            "column id: Integer 64 [INTEGER] not null identity\n"
            "primary key wide_pk (id)\n");
}

// Runs each test once for each backend that SqliteBackends() lists, with the same expected texts
// for all of them.
INSTANTIATE_TEST_SUITE_P(Backends, RoundTripTest, ::testing::ValuesIn(SqliteBackends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
