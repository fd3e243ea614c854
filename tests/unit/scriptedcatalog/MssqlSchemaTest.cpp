// MS SQL Server's table definitions against a scripted server: the catalogue rows of sys.
// views as the server gives them read into a TableDefinition, the column types and the DDL
// created for each kind, and the created types read back holding every original value.
#include <gtest/gtest.h>

#include <regex>

#include "CatalogFixture.h"
#include "ColumnTypes.h"
#include "DefinitionText.h"
#include "Values.h"
#include "dialect/TableSchema.h"
#include "slots/UnitDialect.h"

namespace tarlic::test {
namespace {

const TableSchema& Mssql() {
  return MssqlSchema();
}

// --- column types ---------------------------------------------------------------------

const TypeCase kTypeCases[] = {
    {Kind(TypeKind::Boolean), "bit", false},
    {Integer(8, true), "tinyint", false},
    {Integer(8), "smallint", false},
    {Integer(16), "smallint", false},
    {Integer(16, true), "int", false},
    {Integer(24), "int", false},
    {Integer(24, true), "int", false},
    {Integer(32), "int", false},
    {Integer(32, true), "bigint", false},
    {Integer(64), "bigint", false},
    {Integer(64, true), "decimal(20,0)", true},
    {Integer(128), "decimal(38,0)", true},
    {Decimal(18, 4), "decimal(18,4)", false},
    {Decimal(38, 38), "decimal(38,38)", false},
    {Decimal(1, 0), "decimal(1,0)", false},
    {Decimal(5, -2), "decimal(7,0)", false},  // Oracle's NUMBER(5,-2)
    {Decimal(3, 5), "decimal(5,5)", false},   // Oracle's NUMBER(3,5)
    {Decimal(0, 0), "decimal(38,10)", true},
    {Decimal(0, 4), "decimal(38,4)", true},
    {Decimal(40, 2), "decimal(38,2)", true},
    {Float(32), "real", false},
    {Float(64), "float", false},
    {Text(20), "nvarchar(40)", false},
    {Text(2000), "nvarchar(4000)", false},
    {Text(2001), "nvarchar(max)", false},
    {Text(0), "nvarchar(max)", false},
    {Text(3, true), "nchar(3)", false},
    {Text(4000, true), "nchar(4000)", false},
    {Text(4001, true), "nvarchar(max)", true},
    {Binary(16, true), "binary(16)", false},
    {Binary(8000), "varbinary(8000)", false},
    {Binary(8001), "varbinary(max)", false},
    {Binary(0), "varbinary(max)", false},
    {Binary(9000, true), "varbinary(max)", true},
    {Kind(TypeKind::Date), "date", false},
    {Moment(TypeKind::Time, 0), "time(0)", false},
    {Moment(TypeKind::Time, 6), "time(6)", false},
    {Moment(TypeKind::Time, 6, true), "time(6)", true},
    {Moment(TypeKind::Time, 9), "time(7)", true},
    {Moment(TypeKind::Timestamp, 0), "datetime2(0)", false},
    {Moment(TypeKind::Timestamp, 3), "datetime2(3)", false},
    {Moment(TypeKind::Timestamp, 6, true), "datetimeoffset(6)", false},
    {Moment(TypeKind::Timestamp, 7, true), "datetimeoffset(7)", false},
    {Moment(TypeKind::Timestamp, 9), "datetime2(7)", true},
    {Kind(TypeKind::Interval), "nvarchar(100)", true},
    {Kind(TypeKind::Uuid), "uniqueidentifier", false},
    {Kind(TypeKind::Json), "nvarchar(max)", false},
    {Enumeration({"happy", "sad", "très fâché"}), "nvarchar(10)", true},
    {Enumeration({"😀😀"}), "nvarchar(4)", true},
    {Kind(TypeKind::Other, "tsvector"), "nvarchar(max)", true},
};

// The table of cases checks the type and whether there is a note; the calls after it pin the
// wording. One string serves both calls, so ColumnTypeSQL has to replace what it holds, not append
// to it. The enumeration gets nvarchar(3) because its longest label, bcd, has three characters.
TEST(MssqlSchemaTest, ColumnTypeOfEveryKind) {
  ExpectColumnTypes(Mssql(), kTypeCases);
  std::string note;
  Mssql().ColumnTypeSQL(Integer(64, true), note);
  EXPECT_EQ(note, "unsigned 64-bit integer created as decimal(20,0)");
  Mssql().ColumnTypeSQL(Enumeration({"a", "bcd"}), note);
  EXPECT_EQ(note, "enumeration created as nvarchar(3)");
}

// --- catalogue rows -------------------------------------------------------------------

// A column as sys.columns and sys.types describe it; `flag` is how the driver gives a bit
// column (a bool through ODBC's SQL_BIT, an integer where a driver reports it so).
struct ColumnRow {
  const char* name;
  // The system type underneath; it differs from the declared name for an alias type, as with Phone
  // over nvarchar.
  const char* base;
  const char* declared;
  // Counted in bytes, with -1 for max: 100 for nvarchar(50), 20 for varchar(20).
  int64_t maxLength;
  // Decimal digits for decimal and money, but binary digits for float (53) and real (24).
  int64_t precision;
  // For time, datetime2 and datetimeoffset this is the number of fraction digits: 3 for time(3).
  int64_t scale;
  bool nullable;
  bool identity;
  const char* defaultDefinition;  // null: none
  const char* computed;           // null: not computed
};

// Both forms have to read as the same definition, which ReadsTheSameThroughOdbc checks.
Value Flag(bool odbc, bool value) {
  return odbc ? Bool(value) : Int(value ? 1 : 0);
}

// Cells are placed by position, so their order must match the headings the callers give. The
// fourth cell, whether the type is user defined, is derived: Phone over nvarchar gives true, int
// over int gives false, and sysname is excluded by name because it belongs to the server. The
// comparison goes through std::string, as comparing the two pointers would not compare the text.
Rows ColumnRows(const std::vector<ColumnRow>& columns, bool odbc) {
  Rows rows;
  for (const ColumnRow& c : columns)
    rows.push_back(
        {Text(c.name), Text(c.base), Text(c.declared),
         Flag(odbc, std::string(c.base) != c.declared && std::string(c.declared) != "sysname"),
         Int(c.maxLength), Int(c.precision), Int(c.scale), Flag(odbc, c.nullable),
         Flag(odbc, c.identity), TextOrNull(c.defaultDefinition), TextOrNull(c.computed)});
  return rows;
}

// One row means that the table was found. The id is what the later statements ask by, and the
// schema is what a foreign key's target schema is compared with.
ScriptedAnswer TableIdAnswer(int64_t id) {
  return ScriptedAnswer::Rows({"object_id", "name"}, {{Int(id), Text("dbo")}});
}

// [Order Lines] of dbo: every type, a composite primary key, a unique constraint, indexes of
// each kind, a foreign key to itself and one to [order], which refers back.
const std::vector<ColumnRow> kOrderLines = {
    {"Id", "int", "int", 4, 10, 0, false, true, nullptr, nullptr},
    {"LineNo", "smallint", "smallint", 2, 5, 0, false, false, "((1))", nullptr},
    {"Code", "tinyint", "tinyint", 1, 3, 0, true, false, nullptr, nullptr},
    {"ParentCode", "tinyint", "tinyint", 1, 3, 0, true, false, nullptr, nullptr},
    {"Big", "bigint", "bigint", 8, 19, 0, true, false, "((-9223372036854775808.))", nullptr},
    {"Flag", "bit", "bit", 1, 1, 0, false, false, "((0))", nullptr},
    {"Price", "decimal", "decimal", 9, 18, 4, true, false, "((1.5))", nullptr},
    {"Cash", "money", "money", 8, 19, 4, true, false, nullptr, nullptr},
    {"Petty", "smallmoney", "smallmoney", 4, 10, 4, true, false, nullptr, nullptr},
    {"Ratio", "float", "float", 8, 53, 0, true, false, "((1e-3))", nullptr},
    {"Real", "real", "real", 4, 24, 0, true, false, nullptr, nullptr},
    {"Name", "nvarchar", "nvarchar", 100, 0, 0, false, false, "(N'it''s')", nullptr},
    {"Note", "nvarchar", "nvarchar", -1, 0, 0, true, false, "('')", nullptr},
    {"Legacy", "varchar", "varchar", 20, 0, 0, true, false, "('x')", nullptr},
    {"Fixed", "char", "char", 3, 0, 0, true, false, nullptr, nullptr},
    {"NFixed", "nchar", "nchar", 4, 0, 0, true, false, nullptr, nullptr},
    {"Memo", "text", "text", 16, 0, 0, true, false, nullptr, nullptr},
    {"Blob", "varbinary", "varbinary", -1, 0, 0, true, false, nullptr, nullptr},
    {"Hash", "binary", "binary", 16, 0, 0, true, false, "(0x00ff)", nullptr},
    {"Picture", "image", "image", 16, 0, 0, true, false, nullptr, nullptr},
    {"Version", "timestamp", "timestamp", 8, 0, 0, false, false, nullptr, nullptr},
    {"Day", "date", "date", 3, 10, 0, true, false, "(CONVERT([date],getdate()))", nullptr},
    {"At", "time", "time", 4, 12, 3, true, false, "(CONVERT([time](3),sysdatetime()))", nullptr},
    {"Created", "datetime2", "datetime2", 8, 27, 7, false, false, "(sysdatetime())", nullptr},
    {"Old", "datetime", "datetime", 8, 23, 3, true, false, "(getdate())", nullptr},
    {"Small", "smalldatetime", "smalldatetime", 4, 16, 0, true, false, nullptr, nullptr},
    {"Zoned", "datetimeoffset", "datetimeoffset", 10, 34, 7, true, false, "(sysdatetimeoffset())",
     nullptr},
    {"Guid", "uniqueidentifier", "uniqueidentifier", 16, 0, 0, true, false, "(newid())", nullptr},
    {"Doc", "xml", "xml", -1, 0, 0, true, false, nullptr, nullptr},
    {"Phone", "nvarchar", "Phone", 40, 0, 0, true, false, nullptr, nullptr},
    {"Owner", "sysname", "sysname", 256, 0, 0, true, false, nullptr, nullptr},
    {"Shape", "geometry", "geometry", -1, 0, 0, true, false, nullptr, nullptr},
    {"Anything", "sql_variant", "sql_variant", 8016, 0, 0, true, false, nullptr, nullptr},
    {"Total", "decimal", "decimal", 9, 19, 4, true, false, nullptr, "([Price]*(2))"},
    {"order", "int", "int", 4, 10, 0, true, false, nullptr, nullptr},
    {"Größe", "nvarchar", "nvarchar", 20, 0, 0, true, false, nullptr, nullptr},
};

// One row for each column of an index, as the catalogue join gives them: rows with the same id
// make one index, and their order is the order of its columns. Index 4 thus becomes a unique index
// on Legacy and Fixed. Indexes 5 and 6 are there to be left out and reported.
Rows IndexRows(bool odbc) {
  struct Row {
    int64_t id;
    const char* name;
    int64_t type;
    // An included column is stored with the index but is not part of its key, so IX_Day is
    // expected with Day alone, and At and Old are reported as not copied.
    bool primaryKey, uniqueConstraint, unique, filtered, included;
    const char* column;
  };
  const Row rows[] = {
      {1, "PK_Order_Lines", 1, true, false, true, false, false, "Id"},
      {1, "PK_Order_Lines", 1, true, false, true, false, false, "LineNo"},
      {2, "UQ_Lines_Code", 2, false, true, true, false, false, "Code"},
      {3, "IX_Name", 2, false, false, false, false, false, "Name"},
      {4, "Legacy and Fixed", 2, false, false, true, false, false, "Legacy"},
      {4, "Legacy and Fixed", 2, false, false, true, false, false, "Fixed"},
      {5, "IX_Filtered", 2, false, false, false, true, false, "Code"},
      {6, "CS_Lines", 6, false, false, false, false, false, "Price"},
      {7, "IX_Day", 2, false, false, false, false, false, "Day"},
      {7, "IX_Day", 2, false, false, false, false, true, "At"},
      {7, "IX_Day", 2, false, false, false, false, true, "Old"},
  };
  Rows result;
  for (const Row& r : rows)
    result.push_back({Int(r.id), Text(r.name), Int(r.type), Flag(odbc, r.primaryKey),
                      Flag(odbc, r.uniqueConstraint), Flag(odbc, r.unique), Flag(odbc, r.filtered),
                      Flag(odbc, r.included), Text(r.column)});
  return result;
}

// One row for each pair of columns, so the two rows of id 13 make one key of two columns. The last
// two cells are the delete and update actions as codes; ExpectedOrderLines shows how they read: 0
// as no action given, 1 as CASCADE, 2 as SET NULL and 3 as SET DEFAULT.
ScriptedAnswer ForeignKeyAnswer() {
  return ScriptedAnswer::Rows({"object_id", "name", "schema", "name", "name", "name", "del", "upd"},
                              {{Int(11), Text("FK_Lines_Parent"), Text("dbo"), Text("Order Lines"),
                                Text("ParentCode"), Text("Code"), Int(0), Int(0)},
                               {Int(12), Text("FK_Lines_Order"), Text("dbo"), Text("order"),
                                Text("order"), Text("Id"), Int(1), Int(2)},
                               {Int(13), Text("FK_Region"), Text("sales"), Text("Region"),
                                Text("Code"), Text("Id"), Int(3), Int(0)},
                               {Int(13), Text("FK_Region"), Text("sales"), Text("Region"),
                                Text("LineNo"), Text("No"), Int(3), Int(0)}});
}

// Queues one answer for each statement ReadTable sends, in the order it sends them: table id,
// columns, indexes, foreign keys, other objects. The answers are not matched to the SQL, so a
// statement added or moved in the reader needs the same change here.
void ScriptOrderLines(ScriptedServer& server, bool odbc) {
  server.Answer(TableIdAnswer(1001));
  server.Answer(ScriptedAnswer::Rows(
      {"name", "base", "declared", "is_user_defined", "max_length", "precision", "scale",
       "is_nullable", "is_identity", "definition", "definition"},
      ColumnRows(kOrderLines, odbc)));
  server.Answer(
      ScriptedAnswer::Rows({"index_id", "name", "type", "is_primary_key", "is_unique_constraint",
                            "is_unique", "has_filter", "is_included_column", "name"},
                           IndexRows(odbc)));
  server.Answer(ForeignKeyAnswer());
  // Objects that are only reported: kind and name are joined to "check constraint CK_Price" and
  // "trigger TR_Lines".
  server.Answer(ScriptedAnswer::Rows(
      {"kind", "name"},
      {{Text("check constraint"), Text("CK_Price")}, {Text("trigger"), Text("TR_Lines")}}));
}

// What the scripted rows have to read as. The tests of CREATE TABLE and of identity values take it
// as their input too, so a change here also changes the SQL they expect.
TableDefinition ExpectedOrderLines() {
  using K = ColumnDefault::Kind;
  TableDefinition t;
  t.schema = "dbo";
  t.name = "Order Lines";
  // Text lengths are in characters, so the byte lengths of the n-types are halved: nvarchar with
  // 100 bytes is 50, sysname with 256 is 128, while varchar with 20 stays 20. Defaults lose their
  // outer parentheses, ((1)) becoming the number 1, unless they stay expressions, as (newid())
  // does. Shape and Anything have no column here because their types are not copied; Total, a
  // computed column, is kept as an ordinary one with its type.
  t.columns = {
      Column("Id", Integer(32, false, "int"), true, {}, true),
      Column("LineNo", Integer(16, false, "smallint"), true, Digits("1")),
      Column("Code", Integer(8, true, "tinyint")),
      Column("ParentCode", Integer(8, true, "tinyint")),
      Column("Big", Integer(64, false, "bigint"), false, Digits("-9223372036854775808.")),
      Column("Flag", Kind(TypeKind::Boolean, "bit"), true, Digits("0")),
      Column("Price", Decimal(18, 4, "decimal(18,4)"), false, Digits("1.5")),
      Column("Cash", Decimal(19, 4, "money")),
      Column("Petty", Decimal(10, 4, "smallmoney")),
      Column("Ratio", Float(64, "float"), false, Digits("1e-3")),
      Column("Real", Float(32, "real")),
      Column("Name", Text(50, false, "nvarchar(50)"), true, Said("it's")),
      Column("Note", Text(0, false, "nvarchar(max)"), false, Said("")),
      Column("Legacy", Text(20, false, "varchar(20)"), false, Said("x")),
      Column("Fixed", Text(3, true, "char(3)")),
      Column("NFixed", Text(2, true, "nchar(2)")),
      Column("Memo", Text(0, false, "text")),
      Column("Blob", Binary(0, false, "varbinary(max)")),
      Column("Hash", Binary(16, true, "binary(16)"), false, Expression("(0x00ff)")),
      Column("Picture", Binary(0, false, "image")),
      Column("Version", Binary(8, true, "timestamp"), true),
      Column("Day", Kind(TypeKind::Date, "date"), false, Now(K::CurrentDate)),
      Column("At", Moment(TypeKind::Time, 3, false, "time(3)"), false, Now(K::CurrentTime)),
      Column("Created", Moment(TypeKind::Timestamp, 7, false, "datetime2(7)"), true,
             Now(K::CurrentTimestamp)),
      Column("Old", Moment(TypeKind::Timestamp, 3, false, "datetime"), false,
             Now(K::CurrentTimestamp)),
      Column("Small", Moment(TypeKind::Timestamp, 0, false, "smalldatetime")),
      Column("Zoned", Moment(TypeKind::Timestamp, 7, true, "datetimeoffset(7)"), false,
             Now(K::CurrentTimestamp)),
      Column("Guid", Kind(TypeKind::Uuid, "uniqueidentifier"), false, Expression("(newid())")),
      Column("Doc", Text(0, false, "xml")),
      Column("Phone", Text(20, false, "Phone")),
      Column("Owner", Text(128, false, "sysname")),
      Column("Total", Decimal(19, 4, "decimal(19,4)")),
      Column("order", Integer(32, false, "int")),
      Column("Größe", Text(10, false, "nvarchar(10)")),
  };
  t.primaryKey = KeyDefinition{"PK_Order_Lines", {"Id", "LineNo"}};
  t.uniques = {{"UQ_Lines_Code", {"Code"}}};
  // IX_Filtered and CS_Lines are absent, and the indexes behind the primary key and the unique
  // constraint appear only as those keys.
  t.indexes = {{"IX_Name", {"Name"}, false},
               {"Legacy and Fixed", {"Legacy", "Fixed"}, true},
               {"IX_Day", {"Day"}, false}};
  // A target in the table's own schema has its schema left empty, so the key can be created in
  // whatever schema is current; sales differs from dbo and is kept.
  t.foreignKeys = {
      {"FK_Lines_Parent", {"ParentCode"}, "", "Order Lines", {"Code"}, "", ""},
      {"FK_Lines_Order", {"order"}, "", "order", {"Id"}, "CASCADE", "SET NULL"},
      {"FK_Region", {"Code", "LineNo"}, "sales", "Region", {"Id", "No"}, "SET DEFAULT", ""}};
  // Listed in the order of reading: columns as they stand in the table, then indexes, then the
  // objects of the last answer. DefinitionLines keeps that order, so it is part of what is
  // compared.
  t.notCopied = {"column Shape (geometry)",
                 "column Anything (sql_variant)",
                 "computed column Total ([Price]*(2))",
                 "index IX_Filtered (filtered)",
                 "index CS_Lines (a columnstore index)",
                 "included columns of index IX_Day (At, Old)",
                 "check constraint CK_Price",
                 "trigger TR_Lines"};
  return t;
}

class MssqlSchemaCatalogTest : public CatalogTest {
 protected:
  // Scripts the server before reading, then checks that no answer is left, which would mean that
  // the reader skipped a statement. The check is an EXPECT because the ASSERT macros return
  // without a value and cannot stand in a function that returns one.
  TableDefinition ReadOrderLines(TMoveUnit& unit, ScriptedServer& server, bool odbc) {
    ScriptOrderLines(server, odbc);
    UnitSession session(unit);
    // The first field is the schema; left empty it means the connection's current one, and the
    // statement then compares with schema_name() instead of a literal.
    TableDefinition read = Mssql().ReadTable(session, {"", "Order Lines", "Order Lines"});
    EXPECT_EQ(server.PendingAnswers(), 0u);
    return read;
  }
};

TEST_F(MssqlSchemaCatalogTest, ReadsEveryPartOfATable) {
  TMoveUnit& unit = MSSQL();
  const TableDefinition read = ReadOrderLines(unit, *mssql_, false);
  EXPECT_EQ(DefinitionLines(read), DefinitionLines(ExpectedOrderLines()));

  const Texts sql = mssql_->PreparedSql();
  // An ASSERT, since the lines below index into the list.
  ASSERT_EQ(sql.size(), 5u);
  EXPECT_EQ(sql[0],
            "select t.object_id, s.name from sys.tables t join sys.schemas s on s.schema_id = "
            "t.schema_id where s.name = schema_name() and t.name = N'Order Lines'");
  // Everything after asks by the table's object id.
  for (size_t i = 1; i < sql.size(); ++i)
    EXPECT_NE(sql[i].find(" = 1001"), std::string::npos) << sql[i];
  // The definition keeps the order of the rows, so the statement itself has to ask for the columns
  // in table order.
  EXPECT_NE(sql[1].find("order by c.column_id"), std::string::npos);
}

// In the statement a name is a Unicode literal with its quotes doubled, and a bracket stays as it
// is. In the message the same name is an identifier, so its closing bracket is doubled and its
// quote is not. No row for the table ends the read with an exception after the first statement, so
// a single statement is expected.
TEST_F(MssqlSchemaCatalogTest, NamesReachTheCatalogueAsLiterals) {
  TMoveUnit& unit = MSSQL();
  UnitSession session(unit);
  mssql_->Answer(ScriptedAnswer::Rows({"object_id", "name"}, {}));
  EXPECT_EQ(Message([&] {
              Mssql().ReadTable(session, {"Sales's", "O'Brien]", "O'Brien]"});
            }),
            "Table [O'Brien]]] is not in the catalogue of MS SQL Server");
  EXPECT_EQ(mssql_->PreparedSql(),
            Texts{"select t.object_id, s.name from sys.tables t join sys.schemas s on "
                  "s.schema_id = t.schema_id where s.name = N'Sales''s' and t.name = "
                  "N'O''Brien]'"});
}

// The rows are given in the order the statement asks for, and is_ms_shipped = 0 leaves out the
// tables that come with the server. The reference is the bare name, without the schema, since the
// tables are those of the current one.
TEST_F(MssqlSchemaCatalogTest, UserTablesAreTheBaseTablesOfTheCurrentSchema) {
  TMoveUnit& unit = MSSQL();
  UnitSession session(unit);
  mssql_->Answer(ScriptedAnswer::Rows(
      {"name", "name"}, {{Text("dbo"), Text("Order Lines")}, {Text("dbo"), Text("order")}}));
  const std::vector<CatalogTable> tables = Mssql().UserTables(session);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].schema, "dbo");
  EXPECT_EQ(tables[0].name, "Order Lines");
  EXPECT_EQ(tables[0].reference, "Order Lines");
  EXPECT_EQ(tables[1].name, "order");
  EXPECT_EQ(mssql_->PreparedSql(),
            Texts{"select s.name, t.name from sys.tables t join sys.schemas s on s.schema_id = "
                  "t.schema_id where s.name = schema_name() and t.is_ms_shipped = 0 order by "
                  "t.name"});
}

// A connection through a data source of the ODBC driver manager: the same catalogue SQL,
// its bit columns given as booleans.
TEST_F(MssqlSchemaCatalogTest, ReadsTheSameThroughOdbc) {
  // Registered before the connection is made, as SetUp does for the other two servers, and with
  // the server kind, since the odbc driver name alone does not tell which server is behind it.
  auto odbc = ScriptedServer::Register("odbc", skMSSQL);
  TMoveUnit& unit = db_.Connect(3, "zdbc:odbc://srv/Sales?UID=sa;PWD=pw");
  // If the slot were not taken for MS SQL Server, the comparison below would say nothing about its
  // catalogue.
  ASSERT_EQ(unit.ServerKind(), skMSSQL);
  const TableDefinition read = ReadOrderLines(unit, *odbc, true);
  EXPECT_EQ(DefinitionLines(read), DefinitionLines(ExpectedOrderLines()));

  // The same table read over the native driver, only to have its statements: the two lists must be
  // equal even though the bit columns came back in different forms.
  TMoveUnit& native = MSSQL();
  ReadOrderLines(native, *mssql_, false);
  EXPECT_EQ(odbc->PreparedSql(), mssql_->PreparedSql());
}

// --- DDL ------------------------------------------------------------------------------

TEST(MssqlSchemaTest, CreatesTheTableWithItsKeys) {
  SchemaNotes notes;
  // With true the unique constraints go into the statement next to the primary key. Indexes and
  // foreign keys are not part of it; CreateIndexSQL and AddForeignKeySQL make those.
  const std::vector<std::string> sql = Mssql().CreateTableSQL(ExpectedOrderLines(), true, notes);
  ASSERT_EQ(sql.size(), 1u);
  // Varying text gets twice its length, so Name with 50 characters becomes nvarchar(100): nvarchar
  // counts UTF-16 units, and a character outside the basic plane takes two. Fixed text keeps its
  // length, as NFixed does with nchar(2). Types are made from the kind and not from the native
  // name, so money becomes decimal(19,4) and timestamp becomes binary(8).
  EXPECT_EQ(sql[0],
            "CREATE TABLE [Order Lines] (Id int IDENTITY(1,1) NOT NULL, [LineNo] smallint "
            "DEFAULT 1 NOT NULL, Code tinyint NULL, ParentCode tinyint NULL, Big bigint DEFAULT "
            "-9223372036854775808. NULL, Flag bit DEFAULT 0 NOT NULL, Price decimal(18,4) "
            "DEFAULT 1.5 NULL, Cash decimal(19,4) NULL, Petty decimal(10,4) NULL, Ratio float "
            "DEFAULT 1e-3 NULL, Real real NULL, Name nvarchar(100) DEFAULT N'it''s' NOT NULL, "
            "Note nvarchar(max) DEFAULT N'' NULL, Legacy nvarchar(40) DEFAULT N'x' NULL, Fixed "
            "nchar(3) NULL, NFixed nchar(2) NULL, Memo nvarchar(max) NULL, Blob varbinary(max) "
            "NULL, Hash binary(16) NULL, Picture varbinary(max) NULL, Version binary(8) NOT "
            "NULL, Day date DEFAULT CONVERT(date, SYSDATETIME()) NULL, At time(3) DEFAULT "
            "CONVERT(time, SYSDATETIME()) NULL, Created datetime2(7) DEFAULT SYSDATETIME() NOT "
            "NULL, Old datetime2(3) DEFAULT SYSDATETIME() NULL, Small datetime2(0) NULL, Zoned "
            "datetimeoffset(7) DEFAULT SYSDATETIMEOFFSET() NULL, Guid uniqueidentifier NULL, Doc "
            "nvarchar(max) NULL, Phone nvarchar(40) NULL, Owner nvarchar(256) NULL, Total "
            "decimal(19,4) NULL, [order] int NULL, [Größe] nvarchar(20) NULL, CONSTRAINT "
            "PK_Order_Lines PRIMARY KEY (Id, [LineNo]), CONSTRAINT UQ_Lines_Code UNIQUE (Code))");
  // A default that is still an expression is left out with a note, and its column is created
  // without it. The other defaults are written again from their kind: getdate() comes out as
  // SYSDATETIME().
  EXPECT_EQ(notes, (Texts{"column Hash: default (0x00ff) not copied",
                          "column Guid: default (newid()) not copied"}));

  // Without the unique constraints, which come later.
  TableDefinition plain;
  plain.name = "T";
  plain.columns = {Column("A", Integer(32))};
  plain.uniques = {{"UQ_T_A", {"A"}}};
  EXPECT_EQ(Mssql().CreateTableSQL(plain, false, notes), Texts{"CREATE TABLE T (A int NULL)"});
}

// Each given name goes through a unique constraint, an index and a foreign key. Code stays as it
// is for the index but becomes Orders_Code for the two constraints, while orders_code_key is kept
// although its letter case differs from the table's.
TEST(MssqlSchemaTest, ConstraintAndIndexNames) {
  TableDefinition t;
  t.name = "Orders";
  // Constraint names are the schema's: a per-table one gets the table's name, one without a
  // name gets one made of the table and its columns. Index names need only be the table's.
  const struct {
    const char* name;
    const char* unique;
    const char* index;
    const char* foreignKey;
  } cases[] = {
      {"PK_Orders", "PK_Orders", "PK_Orders", "PK_Orders"},
      {"orders_code_key", "orders_code_key", "orders_code_key", "orders_code_key"},
      {"Code", "Orders_Code", "Code", "Orders_Code"},
      {"code_2", "Orders_code_2", "code_2", "Orders_code_2"},
      {"UQ_Code", "UQ_Code", "UQ_Code", "UQ_Code"},
      {"", "UQ_Orders_Code_Region", "IX_Orders_Code_Region", "FK_Orders_Code_Region"},
      {"my key", "[my key]", "[my key]", "[my key]"},
  };
  for (const auto& c : cases) {
    // Two columns, so that a generated name shows how they are joined: without a name the unique
    // constraint becomes UQ_Orders_Code_Region, and the index and foreign key differ only in the
    // prefix.
    const std::vector<std::string> columns{"Code", "Region"};
    EXPECT_EQ(
        Mssql().AddUniqueSQL(t, {c.name, columns}),
        std::string("ALTER TABLE Orders ADD CONSTRAINT ") + c.unique + " UNIQUE (Code, Region)");
    EXPECT_EQ(Mssql().CreateIndexSQL(t, {c.name, columns, false}),
              std::string("CREATE INDEX ") + c.index + " ON Orders (Code, Region)");
    // The empty schema and the two empty actions must leave no trace: Regions is not qualified and
    // no ON clause follows.
    EXPECT_EQ(Mssql().AddForeignKeySQL(t, {c.name, columns, "", "Regions", {"C", "R"}, "", ""}),
              std::string("ALTER TABLE Orders ADD CONSTRAINT ") + c.foreignKey +
                  " FOREIGN KEY (Code, Region) REFERENCES Regions (C, R)");
  }
  SchemaNotes notes;
  // MySQL calls every primary key PRIMARY. Kept as it is, the name could be used only once in a
  // schema, so it is replaced by one made of the table's name.
  t.primaryKey = KeyDefinition{"PRIMARY", {"Id"}};
  t.columns = {Column("Id", Integer(32), true)};
  EXPECT_EQ(Mssql().CreateTableSQL(t, true, notes),
            Texts{"CREATE TABLE Orders (Id int NOT NULL, CONSTRAINT PK_Orders PRIMARY KEY "
                  "(Id))"});
  // Too long for the server: cut, with a hash of the whole name that tells such names apart.
  const std::string longName(140, 'k');
  const std::string index = Mssql().CreateIndexSQL(t, {longName, {"Id"}, true});
  // The sample statement has two blanks where the name belongs, so the difference in size is the
  // length of the name alone: 140 characters cut to 128, the longest identifier the server takes.
  EXPECT_EQ(index.size(), std::string("CREATE UNIQUE INDEX  ON Orders (Id)").size() + 128) << index;
  // The two names share their first 140 characters, so a plain cut would make them equal; only the
  // hash keeps them apart.
  EXPECT_NE(index, Mssql().CreateIndexSQL(t, {longName + "x", {"Id"}, true}));
  // The same name has to give the same result each time, so the hash may not depend on anything
  // that changes between calls.
  EXPECT_EQ(index, Mssql().CreateIndexSQL(t, {longName, {"Id"}, true}));
}

// Each action is written under its own clause, delete before update. The second key also has a
// target in another schema, which is qualified with only the part that needs brackets in them, and
// a constraint name with a blank, which is bracketed as a whole.
TEST(MssqlSchemaTest, ForeignKeyActionsAndReferences) {
  TableDefinition t;
  t.name = "Order Lines";
  EXPECT_EQ(Mssql().AddForeignKeySQL(
                t, {"FK_Lines_Order", {"order"}, "", "order", {"Id"}, "CASCADE", "SET NULL"}),
            "ALTER TABLE [Order Lines] ADD CONSTRAINT FK_Lines_Order FOREIGN KEY ([order]) "
            "REFERENCES [order] (Id) ON DELETE CASCADE ON UPDATE SET NULL");
  // RESTRICT is the server's own NO ACTION.
  EXPECT_EQ(Mssql().AddForeignKeySQL(t, {"Order Lines_fk",
                                         {"Parent"},
                                         "sales",
                                         "Order Lines",
                                         {"Id"},
                                         "RESTRICT",
                                         "SET DEFAULT"}),
            "ALTER TABLE [Order Lines] ADD CONSTRAINT [Order Lines_fk] FOREIGN KEY (Parent) "
            "REFERENCES sales.[Order Lines] (Id) ON UPDATE SET DEFAULT");
  // Names outside ASCII are bracketed as index name and as column alike, and the last argument
  // makes the index unique.
  EXPECT_EQ(Mssql().CreateIndexSQL(t, {"Größe", {"Größe"}, true}),
            "CREATE UNIQUE INDEX [Größe] ON [Order Lines] ([Größe])");
}

// The server refuses explicit values for an identity column unless IDENTITY_INSERT is on for the
// table, and a session can have it on for only one table at a time. The OFF statement therefore
// has to follow once the rows are in, before another table's turn.
TEST(MssqlSchemaTest, RowsBringTheirIdentityValues) {
  TableDefinition t = ExpectedOrderLines();
  EXPECT_EQ(Mssql().IdentityValuesSQL(t, true), Texts{"SET IDENTITY_INSERT [Order Lines] ON"});
  EXPECT_EQ(Mssql().IdentityValuesSQL(t, false), Texts{"SET IDENTITY_INSERT [Order Lines] OFF"});
  // Created without an identity: nothing to switch.
  t.columns[0].identity = false;
  EXPECT_EQ(Mssql().IdentityValuesSQL(t, true), Texts{});
  // The same definition, identity column included, needs no statement on Oracle.
  EXPECT_EQ(OracleSchema().IdentityValuesSQL(ExpectedOrderLines(), true), Texts{});
}

// SetIdentityAfterMax reads the highest key, reseeds from it and returns the statements it sent.
// With 41 as the highest key and a step of 1 the next row gets 42. The table's name is bracketed
// first and then put into a literal, because DBCC CHECKIDENT takes it as text.
TEST_F(MssqlSchemaCatalogTest, IdentityFollowsTheHighestKey) {
  TMoveUnit& unit = MSSQL();
  UnitSession session(unit);
  TableDefinition t;
  t.name = "Order Lines";
  const ColumnDefinition id = Column("Id", Integer(32), true, {}, true);
  mssql_->Answer(OneColumn("max", {{Int(41)}}));
  EXPECT_EQ(Mssql().SetIdentityAfterMax(session, t, id),
            (Texts{"select max(Id) from [Order Lines]",
                   "DBCC CHECKIDENT (N'[Order Lines]', RESEED, 41)"}));
  // The returned text alone would not prove that the reseed was run, so the server's own record is
  // checked too.
  EXPECT_EQ(mssql_->ExecutedSql().back(), "DBCC CHECKIDENT (N'[Order Lines]', RESEED, 41)");

  // An empty table: its first row takes the seed.
  mssql_->ClearCalls();
  // max over no rows gives a single row holding null, not an empty result.
  mssql_->Answer(OneColumn("max", {{Null()}}));
  EXPECT_EQ(Mssql().SetIdentityAfterMax(session, t, id),
            Texts{"select max(Id) from [Order Lines]"});
  EXPECT_EQ(mssql_->PreparedSql().size(), 1u);
}

// --- created types read back ----------------------------------------------------------

// The sys.columns row the server gives for a column created as `sql`.
ColumnRow RowOfCreated(const std::string& sql, std::string& base) {
  // Takes a type apart into name, first and second number: decimal(20,0) gives decimal, 20 and 0,
  // nvarchar(max) gives nvarchar and max, and bit gives the name alone. It is static so that the
  // expression is built once for all cases.
  static const std::regex spelled(R"((\w+)(?:\((max|\d+)(?:,(\d+))?\))?)");
  std::smatch m;
  EXPECT_TRUE(std::regex_match(sql, m, spelled)) << sql;
  base = m[1];
  const bool max = m[2] == "max";
  // Both max and a missing size give 0 here; the lines below tell max apart by its flag.
  const int64_t first = m[2].matched && !max ? std::stoll(m[2]) : 0;
  const int64_t second = m[3].matched ? std::stoll(m[3]) : 0;
  // The row keeps pointers into the caller's string, which is why base is passed in: it has to
  // outlive the row and stay unchanged while the row is used. Base and declared name are the same,
  // so the type does not count as user defined.
  ColumnRow row{"C", base.c_str(), base.c_str(), 0, 0, 0, true, false, nullptr, nullptr};
  // The catalogue counts bytes, two for each unit: nvarchar(40) has 80, and max is -1.
  if (base == "nvarchar" || base == "nchar") row.maxLength = max ? -1 : 2 * first;
  if (base == "varbinary" || base == "binary") row.maxLength = max ? -1 : first;
  if (base == "decimal") {
    row.precision = first;
    row.scale = second;
  }
  // The server reports these precisions in binary digits. Types not handled here, such as int or
  // date, keep zeros, so they have to be recognised by name.
  if (base == "float") row.precision = 53;
  if (base == "real") row.precision = 24;
  if (base == "time" || base == "datetime2" || base == "datetimeoffset") row.scale = first;
  return row;
}

// Takes each case through the whole circle: the type is created as SQL, the SQL is turned into the
// catalogue row the server would give, and the row is read back into a type that is compared with
// the original.
TEST_F(MssqlSchemaCatalogTest, CreatedTypesHoldEveryValue) {
  TMoveUnit& unit = MSSQL();
  UnitSession session(unit);
  for (const TypeCase& c : kTypeCases) {
    std::string note;
    const std::string sql = Mssql().ColumnTypeSQL(c.type, note);
    std::string base;
    const ColumnRow row = RowOfCreated(sql, base);
    mssql_->Answer(TableIdAnswer(7));
    mssql_->Answer(
        ScriptedAnswer::Rows({"name", "base", "declared", "u", "l", "p", "s", "n", "i", "d", "c"},
                             ColumnRows({row}, false)));
    // No indexes, no foreign keys and no other objects: with the two answers above, these make the
    // five that ReadTable asks for.
    for (int empty = 0; empty < 3; ++empty) mssql_->Answer(NoRows());
    const TableDefinition read = Mssql().ReadTable(session, {"dbo", "T", "T"});
    // Ends the test when the column was not read, since the next line refers to the first one.
    ASSERT_EQ(read.columns.size(), 1u) << sql;
    const ColumnType& back = read.columns[0].type;
    // The widest exact type of this server, where none holds every value, need not.
    if (!c.noted || c.type.kind == TypeKind::Enumeration || c.type.kind == TypeKind::Other ||
        c.type.kind == TypeKind::Interval) {
      // An unsigned 16-bit integer becomes int and reads back as signed 32-bit, which is wide
      // enough. Text of 20 becomes nvarchar(40) and reads back with length 40. An unsigned 64-bit
      // integer, noted as decimal(20,0), is not checked here.
      EXPECT_TRUE(Holds(back, c.type))
          << TypeText(c.type) << " -> " << sql << " -> " << TypeText(back);
    }
    // Created again from what was read: the same type.
    std::string again;
    // Text with a length is left out because its length doubles each time round: nvarchar(40)
    // reads back as 40 characters and would be created as nvarchar(80). Text without a limit stays
    // nvarchar(max) and is checked.
    if (back.kind != TypeKind::Text || back.length == 0) {
      EXPECT_EQ(Mssql().ColumnTypeSQL(back, again), sql) << TypeText(back);
    }
  }
}

}  // namespace
}  // namespace tarlic::test
