// Definitions written as values, created with the schema's DDL on the real server and read
// back: columns, NOT NULL, defaults, keys, indexes and foreign keys as created, with the
// names derived where the source's would not do. Then the rows the mover writes: edge values
// of every type moved into a created table arrive unchanged, and the identity's next value
// follows the highest key moved.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "ErrorOf.h"
#include "SchemaFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

// Builds table definitions as plain values, turns them into Firebird DDL, and compares what the
// server reports back with what was asked for. Small helpers compose columns, and Definitions
// supplies four linked tables used both for the read-back test and for the exact statement texts.
// Create runs the DDL in stages, because two of the tables refer to each other. A second group of
// tests moves rows between two Firebird databases and checks the identity generator afterwards.
// Expected values there depend on the column order of EdgeTable, which EdgeRows and
// EdgeRowsAsStored follow by position.
ColumnDefinition Col(std::string name, TypeKind kind, int bits = 0, int64_t length = 0) {
  ColumnDefinition c;
  c.name = std::move(name);
  c.type.kind = kind;
  c.type.bits = bits;
  c.type.length = length;
  return c;
}
ColumnDefinition NotNull(ColumnDefinition c) {
  c.notNull = true;
  return c;
}
// Takes the column by value and returns the changed copy, as NotNull does, so the helpers can be
// nested around Col. The text stays empty for kinds that need none, such as CurrentDate.
ColumnDefinition Defaulted(ColumnDefinition c, ColumnDefault::Kind kind, std::string text = {}) {
  c.defaultValue = {kind, std::move(text)};
  return c;
}
ColumnDefinition DecimalCol(std::string name, int precision, int scale) {
  ColumnDefinition c = Col(std::move(name), TypeKind::Decimal);
  c.type.precision = precision;
  c.type.scale = scale;
  return c;
}

using D = ColumnDefault::Kind;

// A parent with an identity key, a unique constraint and an index; a child with quoted
// names, a composite key, a foreign key to the parent and one to itself; two tables that
// refer to each other.
std::vector<TableDefinition> Definitions() {
  TableDefinition parent;
  parent.name = "parent";
  ColumnDefinition id = NotNull(Col("id", TypeKind::Integer, 64));
  id.identity = true;
  // The defaults cover different paths: a quote that must be doubled in the DDL ('a''b'), a
  // negative number, a Boolean given as the number 1 that must become TRUE, and an expression that
  // is dropped with a note. The columns day and at are reserved words and need quoting.
  parent.columns = {
      id,
      NotNull(Defaulted(Col("code", TypeKind::Text, 0, 10), D::Text, "a'b")),
      Defaulted(Col("created", TypeKind::Timestamp), D::CurrentTimestamp),
      Defaulted(Col("day", TypeKind::Date), D::CurrentDate),
      Defaulted(Col("at", TypeKind::Time), D::CurrentTime),
      Defaulted(DecimalCol("amount", 12, 2), D::Number, "-1.25"),
      Defaulted(Col("flag", TypeKind::Boolean), D::Number, "1"),
      Defaulted(Col("upper_code", TypeKind::Text, 0, 10), D::Expression, "upper(code)"),
  };
  parent.primaryKey = KeyDefinition{"parent_pkey", {"id"}};
  // The name lacks the table's name and comes back prefixed, as parent_uq_code. parent_pkey and
  // ix_parent_amount already contain it and are kept.
  parent.uniques = {{"uq_code", {"code"}}};
  // The first index has no name, so one is derived from table and columns: IX_parent_created_day.
  // The last field of each entry makes the index unique.
  parent.indexes = {{"", {"created", "day"}, false}, {"ix_parent_amount", {"amount"}, true}};

  TableDefinition child;
  child.name = "Child Rows";
  child.columns = {
      NotNull(Col("Id", TypeKind::Integer, 32)),
      NotNull(Col("order", TypeKind::Integer, 16)),
      Defaulted(Col("Größe", TypeKind::Text, 0, 20), D::Text, "groß"),
      Col("parent_of_this_row", TypeKind::Integer, 64),
      Col("self_id", TypeKind::Integer, 32),
      Col("self_order", TypeKind::Integer, 16),
  };
  child.primaryKey = KeyDefinition{"PRIMARY", {"Id", "order"}};
  // The last two fields are the actions on delete and on update. The first key is unnamed, and
  // FK_Child Rows_parent_of_this_row would take 32 bytes, one over the limit; the shortened name
  // with its hash takes exactly 31. The second key's RESTRICT on update appears neither in the
  // statement nor in the read-back.
  child.foreignKeys = {
      {"", {"parent_of_this_row"}, "", "parent", {"id"}, "CASCADE", ""},
      {"fk_self",
       {"self_id", "self_order"},
       "",
       "Child Rows",
       {"Id", "order"},
       "SET NULL",
       "RESTRICT"},
  };

  TableDefinition x;
  x.name = "X";
  x.columns = {NotNull(Col("ID", TypeKind::Integer, 32)), Col("Y_ID", TypeKind::Integer, 32)};
  x.primaryKey = KeyDefinition{"", {"ID"}};
  // X needs Y and Y needs X, so neither foreign key could be part of its own CREATE TABLE,
  // whichever table came first.
  x.foreignKeys = {{"FK_X_Y", {"Y_ID"}, "", "Y", {"ID"}, "", "CASCADE"}};
  // Y starts as a copy of X, so a column or key added to X above also appears in Y. The unnamed
  // primary key still gets a name of its own, PK_Y, since it is derived from the table.
  TableDefinition y = x;
  y.name = "Y";
  y.columns[1].name = "X_ID";
  y.foreignKeys = {{"FK_Y_X", {"X_ID"}, "", "X", {"ID"}, "SET DEFAULT", ""}};
  // The statement test picks the parent and the child by position, so these two must stay first.
  return {parent, child, x, y};
}

class RoundTripTest : public SchemaTest {
 protected:
  // The copy's order: every table, then unique constraints and indexes, then foreign keys.
  SchemaNotes Create(const std::vector<TableDefinition>& defs) {
    SchemaNotes notes;
    // Passing false leaves unique constraints out of CREATE TABLE; the next loop adds them. With
    // true they would be created twice. Notes from all tables gather in one list, in table order.
    for (const TableDefinition& def : defs) ExecAll(Schema().CreateTableSQL(def, false, notes));
    for (const TableDefinition& def : defs) {
      for (const KeyDefinition& key : def.uniques) Exec(Schema().AddUniqueSQL(def, key));
      for (const IndexDefinition& index : def.indexes) Exec(Schema().CreateIndexSQL(def, index));
    }
    // A foreign key needs the referenced table and its key to exist, including tables later in the
    // list, so this loop cannot be merged into the ones above.
    for (const TableDefinition& def : defs)
      for (const ForeignKeyDefinition& key : def.foreignKeys)
        Exec(Schema().AddForeignKeySQL(def, key));
    return notes;
  }
};

TEST_P(RoundTripTest, CreatedDefinitionsReadBackAsCreated) {
  const SchemaNotes notes = Create(Definitions());
  // Six digits of a second is what a column type holds unless its source says otherwise.
  EXPECT_EQ(notes, (SchemaNotes{"column created: TIMESTAMP: 6 digits of a second kept to 4",
                                "column at: TIME: 6 digits of a second kept to 4",
                                "column upper_code: default (upper(code)) not copied"}));

  // Unquoted names are stored in upper case, hence PARENT here for the table defined as parent.
  // The default of FLAG was given as a number but reads back as the expression TRUE, and
  // UPPER_CODE has no default, matching the note above.
  EXPECT_EQ(Describe(Read("PARENT")), (Texts{
                                          "column ID Integer(64) not null identity",
                                          "column CODE Text(10) not null default Text:a'b",
                                          "column CREATED Timestamp(4) default CurrentTimestamp",
                                          "column day Date default CurrentDate",
                                          "column at Time(4) default CurrentTime",
                                          "column AMOUNT Decimal(12,2) default Number:-1.25",
                                          "column FLAG Boolean default Expression:TRUE",
                                          "column UPPER_CODE Text(10)",
                                          "primary key PARENT_PKEY(ID)",
                                          "unique PARENT_UQ_CODE(CODE)",
                                          "index IX_PARENT_CREATED_DAY(CREATED,day)",
                                          "unique index IX_PARENT_AMOUNT(AMOUNT)",
                                      }));
  // The child's key and foreign key had no name of their own; "PRIMARY" is MySQL's for every
  // key. A derived name over 31 bytes ends in a hash of the whole name. Plain names take the
  // server's upper case, reserved words (day, at, order) and all others stay as written.
  EXPECT_EQ(
      Describe(Read("Child Rows")),
      (Texts{
          "column ID Integer(32) not null",
          "column order Integer(16) not null",
          "column Größe Text(20) default Text:groß",
          "column PARENT_OF_THIS_ROW Integer(64)",
          "column SELF_ID Integer(32)",
          "column SELF_ORDER Integer(16)",
          "primary key PK_Child Rows(ID,order)",
          "foreign key Child Rows_fk_self(SELF_ID,SELF_ORDER) -> Child Rows(ID,order) "
          "delete SET NULL",
          "foreign key FK_Child Rows_parent_o_300B4063(PARENT_OF_THIS_ROW) -> PARENT(ID) delete "
          "CASCADE",
      }));
  // FK_X_Y and FK_Y_X already contain their own table's name, so they come back without a prefix,
  // unlike fk_self above.
  EXPECT_EQ(Describe(Read("X")), (Texts{
                                     "column ID Integer(32) not null",
                                     "column Y_ID Integer(32)",
                                     "primary key PK_X(ID)",
                                     "foreign key FK_X_Y(Y_ID) -> Y(ID) update CASCADE",
                                 }));
  EXPECT_EQ(Describe(Read("Y")), (Texts{
                                     "column ID Integer(32) not null",
                                     "column X_ID Integer(32)",
                                     "primary key PK_Y(ID)",
                                     "foreign key FK_Y_X(X_ID) -> X(ID) delete SET DEFAULT",
                                 }));
}

// The statements as they go to the server: plain names unquoted, every other one quoted as
// written, the unique constraint inside CREATE TABLE when asked for.
TEST_P(RoundTripTest, TheStatementsAsWritten) {
  // The vector is kept in a local because parent and child are references into it; taken straight
  // from the returned temporary they would dangle.
  const std::vector<TableDefinition> defs = Definitions();
  const TableDefinition& parent = defs[0];
  const TableDefinition& child = defs[1];
  SchemaNotes notes;
  // With true the unique constraint is written last inside the statement, named just as
  // AddUniqueSQL names it below. The result is a list of statements, and here it must hold exactly
  // one.
  EXPECT_EQ(Schema().CreateTableSQL(parent, true, notes),
            (std::vector<std::string>{
                "CREATE TABLE parent (id BIGINT GENERATED BY DEFAULT AS IDENTITY NOT NULL, code "
                "VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'a''b' NOT NULL, created TIMESTAMP "
                "DEFAULT CURRENT_TIMESTAMP, \"day\" DATE DEFAULT CURRENT_DATE, \"at\" TIME "
                "DEFAULT CURRENT_TIME, amount NUMERIC(12,2) DEFAULT -1.25, flag BOOLEAN DEFAULT "
                "TRUE, upper_code VARCHAR(10) CHARACTER SET UTF8, CONSTRAINT parent_pkey PRIMARY "
                "KEY (id), CONSTRAINT parent_uq_code UNIQUE (code))"}));
  // The foreign keys are absent from this text, as they are added by statements of their own. Id
  // stays unquoted, so the server stores it as ID.
  EXPECT_EQ(Schema().CreateTableSQL(child, false, notes),
            (std::vector<std::string>{
                "CREATE TABLE \"Child Rows\" (Id INTEGER NOT NULL, \"order\" SMALLINT NOT NULL, "
                "\"Größe\" VARCHAR(20) CHARACTER SET UTF8 DEFAULT 'groß', parent_of_this_row "
                "BIGINT, self_id INTEGER, self_order SMALLINT, CONSTRAINT \"PK_Child Rows\" "
                "PRIMARY KEY (Id, \"order\"))"}));
  EXPECT_EQ(Schema().CreateIndexSQL(parent, parent.indexes[0]),
            "CREATE INDEX IX_parent_created_day ON parent (created, \"day\")");
  EXPECT_EQ(Schema().CreateIndexSQL(parent, parent.indexes[1]),
            "CREATE UNIQUE INDEX ix_parent_amount ON parent (amount)");
  EXPECT_EQ(Schema().AddUniqueSQL(parent, parent.uniques[0]),
            "ALTER TABLE parent ADD CONSTRAINT parent_uq_code UNIQUE (code)");
  // The definition asks for SET NULL on delete and RESTRICT on update, and only the first is
  // written out.
  EXPECT_EQ(Schema().AddForeignKeySQL(child, child.foreignKeys[1]),
            "ALTER TABLE \"Child Rows\" ADD CONSTRAINT \"Child Rows_fk_self\" FOREIGN KEY "
            "(self_id, self_order) REFERENCES \"Child Rows\" (Id, \"order\") ON DELETE SET NULL");
}

// Firebird refuses a table whose declared row passes 65535 bytes (a UTF8 character counts
// four): the widest texts become blobs until it fits, and a row that fits stays as it is.
TEST_P(RoundTripTest, ARowOverFirebirdsLimitTurnsItsWidestTextsIntoBlobs) {
  struct Case {
    std::vector<int64_t> lengths;  // VARCHAR columns C1, C2, ...
    Texts read;
    SchemaNotes notes;
  };
  // Each VARCHAR(8191) takes 8191 * 4 + 2 = 32766 bytes. In the second case C2 and C3 tie as the
  // widest: the first of them gives way, and since the row then fits, C3 and the narrow C1 keep
  // their types. A text blob reads back with length 0.
  const std::vector<Case> cases = {
      // 4 + 8 * (2047 * 4 + 2) + 4 = 65528 bytes: fits (a BIGINT, aligned to 8, would not)
      {std::vector<int64_t>(8, 2047),
       {"column C1 Text(2047)", "column C2 Text(2047)", "column C3 Text(2047)",
        "column C4 Text(2047)", "column C5 Text(2047)", "column C6 Text(2047)",
        "column C7 Text(2047)", "column C8 Text(2047)", "column ID Integer(32)"},
       {}},
      // 4 + 32766 + 32766 = 65536
      {{100, 8191, 8191},
       {"column C1 Text(100)", "column C2 Text(0)", "column C3 Text(8191)",
        "column ID Integer(32)"},
       {"column C2: created as BLOB SUB_TYPE TEXT CHARACTER SET UTF8, the row would be over "
        "Firebird's 65535 bytes"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    TableDefinition def;
    // Both tables are created within the same test, so the counter gives them different names,
    // WIDE1 and WIDE2.
    def.name = "WIDE" + std::to_string(++n);
    for (size_t i = 0; i < c.lengths.size(); ++i)
      def.columns.push_back(Col("C" + std::to_string(i + 1), TypeKind::Text, 0, c.lengths[i]));
    // ID goes last, as in the expected read-back, and stays an integer in both cases because only
    // texts are turned into blobs.
    def.columns.push_back(Col("ID", TypeKind::Integer, 32));
    // Fresh for each case, otherwise the exact comparison would also see the notes of the case
    // before.
    SchemaNotes notes;
    ExecAll(Schema().CreateTableSQL(def, true, notes));
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(Describe(Read(def.name)), c.read);
  }
}

TEST_P(RoundTripTest, NamesFirebirdCannotTakeAreErrorsNamingThem) {
  TableDefinition def;
  def.name = "a_table_name_of_thirty_two_bytes";
  def.columns = {Col("ID", TypeKind::Integer, 32)};
  SchemaNotes notes;
  // The error has to come from building the statement, as nothing here is sent to the server.
  EXPECT_EQ(ErrorOf([&] { Schema().CreateTableSQL(def, true, notes); }),
            "Firebird 3 takes names of at most 31 bytes: the table "
            "a_table_name_of_thirty_two_bytes has 32");
  // The table name is made short first, so that the column is the one reported. The column name
  // has 18 Cyrillic letters of two bytes each and an underscore: 37 bytes but only 19 characters,
  // which shows that the limit counts bytes.
  def.name = "T";
  def.columns[0].name = "колонка_шестнадцать";  // 19 letters, 37 bytes
  EXPECT_EQ(ErrorOf([&] { Schema().CreateTableSQL(def, true, notes); }),
            "Firebird 3 takes names of at most 31 bytes: the column колонка_шестнадцать has 37");
}

// Every kind of column the mover writes, with the values at its edges.
TableDefinition EdgeTable() {
  TableDefinition def;
  def.name = "EDGE";
  // Unsigned 32-bit values reach 4294967295, beyond a signed INTEGER, so the created column has to
  // be wider than the source's.
  ColumnDefinition u32 = Col("U32", TypeKind::Integer, 32);
  u32.type.isUnsigned = true;
  ColumnDefinition fixedText = Col("FIX", TypeKind::Text, 0, 6);
  fixedText.type.fixed = true;
  // The rows give this column exactly four bytes or null, so no padding comes into play here,
  // unlike FIX.
  ColumnDefinition fixedBin = Col("FBIN", TypeKind::Binary, 0, 4);
  fixedBin.type.fixed = true;
  ColumnDefinition ts = Col("TS", TypeKind::Timestamp);
  // Six digits are asked for, but Firebird keeps four. The times in EdgeRows are therefore
  // multiples of 100 microseconds, such as 999900 and 100; a finer value could not arrive
  // unchanged.
  ts.type.fraction = 6;
  ColumnDefinition kind;
  kind.name = "KIND";
  kind.type.kind = TypeKind::Enumeration;
  kind.type.labels = {"klein", "groß"};
  // The cells of EdgeRows follow this order by position, and EdgeRowsAsStored addresses NUM0 as
  // index 6 and FIX as index 10. A column added or moved here must be matched in both.
  def.columns = {
      NotNull(Col("ID", TypeKind::Integer, 64)),
      Col("I16", TypeKind::Integer, 16),
      Col("I32", TypeKind::Integer, 32),
      Col("I64", TypeKind::Integer, 64),
      u32,
      DecimalCol("NUM", 18, 4),
      DecimalCol("NUM0", 18, 0),
      Col("F32", TypeKind::Float, 32),
      Col("F64", TypeKind::Float, 64),
      Col("TXT", TypeKind::Text, 0, 20),
      fixedText,
      Col("CLOB", TypeKind::Text),
      Col("BIN", TypeKind::Binary, 0, 8),
      fixedBin,
      Col("BYTES", TypeKind::Binary),
      Col("D", TypeKind::Date),
      Col("TM", TypeKind::Time),
      ts,
      Col("BO", TypeKind::Boolean),
      Col("U", TypeKind::Uuid),
      Col("J", TypeKind::Json),
      kind,
  };
  def.primaryKey = KeyDefinition{"", {"ID"}};
  return def;
}

// Four rows: lowest values, highest values, nulls in all columns but the key, and small or awkward
// values such as padded text, zero bytes and a leap day. The keys 1, 41, 7, 8 are not in ascending
// order, so a comparison must sort them first.
std::vector<Row> EdgeRows() {
  // Grows past 200000 bytes, far more than a VARCHAR can hold, and mixes characters of one, two
  // and three bytes.
  std::string longText;
  while (longText.size() < 200000) longText += "Строка — ✓ ";
  std::string bytes(70000, '\0');
  // 31 is odd, so i * 31 modulo 256 runs through all 256 byte values before repeating: 0, 31, 62,
  // and at i = 9 279 becomes 23. Zero bytes and high bytes thus occur throughout the blob.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  // Binary values with zero bytes are built with an explicit length; from the literal alone
  // std::string would stop at the first zero byte. FLT_MIN and DBL_MIN in the last row are the
  // smallest normal positive values, not the most negative ones.
  return {
      {Int(1),
       Int(-32768),
       Int(std::numeric_limits<int32_t>::min()),
       Int(std::numeric_limits<int64_t>::min()),
       Int(0),
       Dec("-99999999999999.9999"),
       Dec("-999999999999999999"),
       Dbl(-FLT_MAX),
       Dbl(-DBL_MAX),
       Text("Привет, 世界 — ✓ 12345"),
       Text("äöü"),
       Text(longText),
       Bin(std::string("\0\0\0\0\0\0\0\0", 8)),
       Bin(std::string("\0\x01\0\xff", 4)),
       Bin(bytes),
       Day(1, 1, 1),
       Clock(0, 0, 0),
       Stamp(1, 1, 1, 0, 0, 0),
       Bool(false),
       Text("00000000-0000-0000-0000-000000000000"),
       Text("{\"a\": [1, 2, \"ü\"]}"),
       Text("groß")},
      {Int(41),
       Int(32767),
       Int(std::numeric_limits<int32_t>::max()),
       Int(std::numeric_limits<int64_t>::max()),
       Int(4294967295),
       Dec("99999999999999.9999"),
       Dec("999999999999999999"),
       Dbl(FLT_MAX),
       Dbl(DBL_MAX),
       Text(""),
       Text(""),
       Text(""),
       Bin(""),
       Bin(std::string("\xff\xff\xff\xff", 4)),
       Bin(""),
       Day(9999, 12, 31),
       Clock(23, 59, 59, 999900),
       Stamp(9999, 12, 31, 23, 59, 59, 999900),
       Bool(true),
       Text("ffffffff-ffff-ffff-ffff-ffffffffffff"),
       Text("{}"),
       Text("klein")},
      {Int(7), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
       Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()},
      {Int(8),
       Int(0),
       Int(-1),
       Int(1),
       Int(1),
       Dec("0.0001"),
       Dec("-1"),
       Dbl(FLT_MIN),
       Dbl(DBL_MIN),
       Text(" padded "),
       Text("x"),
       Text("short"),
       Bin(std::string("\0", 1)),
       Bin(std::string("a\0b\0", 4)),
       Bin(std::string("\0", 1)),
       Day(2024, 2, 29),
       Clock(12, 0, 0, 100),
       Stamp(1600, 2, 29, 0, 0, 0, 100),
       Bool(false),
       Text("123e4567-e89b-12d3-a456-426614174000"),
       Text("null"),
       Text("")},
  };
}

// The FIX column is CHAR(6): what lands is the text padded with blanks, as the source's
// CHAR(6) holds it too. NUMERIC(18,0) is read as the integer it holds.
std::vector<Row> EdgeRowsAsStored() {
  // The row indexes below refer to the order of EdgeRows, so the changes must be made before any
  // sorting. Row 2 is the null row and stays untouched.
  std::vector<Row> rows = EdgeRows();
  for (Row& row : rows)
    if (!row[6].isNull()) row[6] = Int(row[6].asInt());
  // Padding counts characters, not bytes: three letters and three blanks make six, although the
  // letters take two bytes each. The empty text of the next row becomes six blanks.
  rows[0][10] = Text("äöü   ");
  rows[1][10] = Text("      ");
  rows[3][10] = Text("x     ");
  return rows;
}

using RoundTripMoveTest = RoundTripTest;

TEST_P(RoundTripMoveTest, EdgeValuesOfEveryTypeArriveUnchanged) {
  const TableDefinition def = EdgeTable();
  SchemaNotes notes;
  ExecAll(Schema().CreateTableSQL(def, true, notes));
  // The source is a database of its own with the same table, filled through the driver.
  const auto sourceDb = B().Create(dir_, "source");
  auto source = Connect(sourceDb->Url());
  // Both lists are built from the definition, one mark per column in the same order, so a cell's
  // position in a row is also its parameter's index.
  std::string names, marks;
  for (const ColumnDefinition& c : def.columns) {
    names += (names.empty() ? "" : ",") + CreatedName(FirebirdDialect().Names(), c.name);
    marks += marks.empty() ? "?" : ",?";
  }
  // The source table comes from the same definition as the target, so both have the same column
  // types and a difference found later arose on the way.
  for (const std::string& sql : Schema().CreateTableSQL(def, true, notes))
    ExecOn(source.get(), sql);
  {
    // One query serves all rows with its parameters set anew each time. The enclosing block ends
    // its life before the mover starts reading the source.
    auto insert =
        QueryOn(source.get(), "insert into EDGE (" + names + ") values (" + marks + ")", dkQuery);
    for (const Row& row : EdgeRows()) {
      for (size_t c = 0; c < row.size(); ++c)
        insert->Params()[static_cast<int>(c)].SetValue(row[c]);
      insert->ExecSQL();
    }
  }
  // The order matters. Append fills the empty table; update then meets the same four keys and must
  // leave four rows with the same values. Appending second would collide with the primary key.
  for (TBatchMode mode : {batAppend, batUpdate}) {
    SCOPED_TRACE(mode == batAppend ? "append" : "update");
    EXPECT_EQ(Move(source.get(), "select * from EDGE order by ID", "EDGE", mode), Texts{});
    const std::vector<Row> got = Values("select * from EDGE order by ID");
    std::vector<Row> expected = EdgeRowsAsStored();
    // Puts the expectation in the order of the select, 1, 7, 8, 41, so that rows can be compared
    // by position.
    std::sort(expected.begin(), expected.end(),
              [](const Row& a, const Row& b) { return a[0].asInt() < b[0].asInt(); });
    // Must stop the test on a mismatch, because the loops below index expected by the size of got.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t r = 0; r < got.size(); ++r)
      for (size_t c = 0; c < def.columns.size(); ++c)
        EXPECT_TRUE(got[r][c] == expected[r][c])
            << "row " << r << " column " << def.columns[c].name << ": sent "
            << ::testing::PrintToString(expected[r][c]) << ", got "
            << ::testing::PrintToString(got[r][c]);
  }
}

TEST_P(RoundTripMoveTest, TheIdentityContinuesAfterTheHighestKeyMoved) {
  TableDefinition def;
  def.name = "Counted";
  ColumnDefinition id = NotNull(Col("Id", TypeKind::Integer, 64));
  id.identity = true;
  def.columns = {id, Col("NAME", TypeKind::Text, 0, 10)};
  def.primaryKey = KeyDefinition{"", {"Id"}};
  SchemaNotes notes;
  ExecAll(Schema().CreateTableSQL(def, true, notes));

  // Nothing moved: the generator is left as it is.
  EXPECT_EQ(Schema().SetIdentityAfterMax(Session(), def, def.columns[0]),
            (std::vector<std::string>{"select max(Id) from Counted"}));

  // Keys given explicitly do not advance the generator, which is why it has to be set after a
  // move.
  Exec("insert into COUNTED (ID, NAME) values (41, 'moved')");
  Exec("insert into COUNTED (ID, NAME) values (-3, 'moved')");
  const std::vector<std::string> run = Schema().SetIdentityAfterMax(Session(), def, def.columns[0]);
  // With rows present two more statements follow the select.
  ASSERT_EQ(run.size(), 3u);
  Exec("insert into COUNTED (NAME) values ('next')");
  Exec("insert into COUNTED (NAME) values ('after')");
  // The highest key is 41, so the next rows get 42 and 43; the row with -3 has no influence.
  EXPECT_EQ(Rows("select ID, NAME from COUNTED order by ID"),
            (Texts{"-3|moved", "41|moved", "42|next", "43|after"}));

  // Again after more rows: the value moves on from wherever the generator stood.
  Exec("insert into COUNTED (ID, NAME) values (1000, 'moved')");
  // The generator stood at 43 and must now reach 1000, so that the next row gets 1001.
  Schema().SetIdentityAfterMax(Session(), def, def.columns[0]);
  Exec("insert into COUNTED (NAME) values ('last')");
  EXPECT_EQ(Rows("select max(ID) from COUNTED where NAME = 'last'"), (Texts{"1001"}));

  // From the lowest value to the highest, a step no 64-bit integer holds.
  const std::string generator =
      Rows(
          "select RDB$GENERATOR_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
          "'COUNTED' and RDB$FIELD_NAME = 'ID'")
          .at(0);
  // With the table emptied, the lowest 64-bit value becomes the maximum. The generator stands at
  // 1001 and has to move down by 9223372036854776809, itself more than a signed 64-bit step can
  // express.
  Exec("delete from COUNTED");
  Exec("insert into COUNTED (ID, NAME) values (-9223372036854775808, 'lowest')");
  Schema().SetIdentityAfterMax(Session(), def, def.columns[0]);
  // gen_id with a step of 0 returns the current value without advancing it, and RDB$DATABASE
  // supplies the single row to select from.
  EXPECT_EQ(Rows("select gen_id(\"" + generator + "\", 0) from RDB$DATABASE"),
            (Texts{"-9223372036854775808"}));
  Exec("insert into COUNTED (ID, NAME) values (9223372036854775807, 'highest')");
  // Both rows are in the table now, and the distance between them is 18446744073709551615. No
  // insert follows, as there is no next value after the highest.
  Schema().SetIdentityAfterMax(Session(), def, def.columns[0]);
  EXPECT_EQ(Rows("select gen_id(\"" + generator + "\", 0) from RDB$DATABASE"),
            (Texts{"9223372036854775807"}));

  // NAME is an ordinary text column, and the message gives the table as written in the definition,
  // not as the server stores it.
  EXPECT_EQ(ErrorOf([&] { Schema().SetIdentityAfterMax(Session(), def, def.columns[1]); }),
            "Column NAME of table Counted is no identity column");
}

// The move tests use an alias of the same fixture class, but TEST_P registers them under the
// alias's name. Each of the two suites therefore needs its own instantiation to run on the
// backends.
INSTANTIATE_TEST_SUITE_P(Firebird, RoundTripTest, ::testing::ValuesIn(FirebirdBackends()),
                         BackendTestName);
INSTANTIATE_TEST_SUITE_P(Firebird, RoundTripMoveTest, ::testing::ValuesIn(FirebirdBackends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
