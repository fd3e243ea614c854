// Oracle's table definitions against a scripted server: rows of the SYS.ALL_ views as the
// server gives them read into a TableDefinition, the column types and the DDL created for
// each kind, and the created types read back holding every original value.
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

const TableSchema& Ora() {
  return OracleSchema();
}

// --- column types ---------------------------------------------------------------------

const TypeCase kTypeCases[] = {
    {Kind(TypeKind::Boolean), "NUMBER(1)", true},
    {Integer(8, true), "NUMBER(3)", false},
    {Integer(8), "NUMBER(3)", false},
    {Integer(16), "NUMBER(5)", false},
    {Integer(16, true), "NUMBER(5)", false},
    {Integer(24), "NUMBER(7)", false},
    {Integer(24, true), "NUMBER(8)", false},
    {Integer(32), "NUMBER(10)", false},
    {Integer(32, true), "NUMBER(10)", false},
    {Integer(64), "NUMBER(19)", false},
    {Integer(64, true), "NUMBER(20)", false},
    {Integer(128), "NUMBER(38)", true},
    {Decimal(18, 4), "NUMBER(18,4)", false},
    {Decimal(38, 38), "NUMBER(38,38)", false},
    {Decimal(10, 0), "NUMBER(10)", false},
    {Decimal(5, -2), "NUMBER(5,-2)", false},
    {Decimal(3, 5), "NUMBER(3,5)", false},
    {Decimal(0, 0), "NUMBER", false},
    {Decimal(40, 2), "NUMBER", true},
    {Float(32), "BINARY_FLOAT", false},
    {Float(64), "BINARY_DOUBLE", false},
    {Text(20), "NVARCHAR2(40)", false},
    {Text(1000), "NVARCHAR2(2000)", false},
    {Text(1001), "NCLOB", false},
    {Text(0), "NCLOB", false},
    {Text(3, true), "NCHAR(3)", false},
    {Text(1000, true), "NCHAR(1000)", false},
    {Text(1001, true), "NCLOB", true},
    {Binary(16, true), "RAW(16)", false},
    {Binary(2000), "RAW(2000)", false},
    {Binary(2001), "BLOB", false},
    {Binary(0), "BLOB", false},
    {Kind(TypeKind::Date), "DATE", false},
    {Moment(TypeKind::Time, 0), "INTERVAL DAY(0) TO SECOND(0)", true},
    {Moment(TypeKind::Time, 6, true), "INTERVAL DAY(0) TO SECOND(6)", true},
    {Moment(TypeKind::Time, 12), "INTERVAL DAY(0) TO SECOND(9)", true},
    {Moment(TypeKind::Timestamp, 0), "TIMESTAMP(0)", false},
    {Moment(TypeKind::Timestamp, 6), "TIMESTAMP(6)", false},
    {Moment(TypeKind::Timestamp, 9, true), "TIMESTAMP(9) WITH TIME ZONE", false},
    {Moment(TypeKind::Timestamp, 12), "TIMESTAMP(9)", true},
    {Kind(TypeKind::Interval), "NVARCHAR2(100)", true},
    {Kind(TypeKind::Uuid), "VARCHAR2(36)", true},
    {Kind(TypeKind::Json), "NCLOB", true},
    {Enumeration({"happy", "sad", "très fâché"}), "NVARCHAR2(10)", true},
    {Enumeration({"😀😀"}), "NVARCHAR2(4)", true},
    {Kind(TypeKind::Other, "tsvector"), "NCLOB", true},
};

// The last field of a case tells whether a note is expected with the type. Lengths of varying text
// are doubled, as a character outside the basic plane takes two UTF-16 units: Text(20) gives
// NVARCHAR2(40), and Text(1001) would need 2002, above the 2000 limit, so it becomes NCLOB.
// Enumerations are measured from their values instead: "très fâché" needs 10 units, two emoji need
// 4. Fixed text keeps its length as written.
TEST(OracleSchemaTest, ColumnTypeOfEveryKind) {
  ExpectColumnTypes(Ora(), kTypeCases);
  std::string note;
  // Called only for the note it leaves in its second argument. This case loses two things at once,
  // the time type and its zone, and both must be in the one text.
  Ora().ColumnTypeSQL(Moment(TypeKind::Time, 6, true), note);
  EXPECT_EQ(note, "time created as INTERVAL DAY(0) TO SECOND(6), its time zone not kept");
}

// --- catalogue rows -------------------------------------------------------------------

// A row of ALL_TAB_COLS. The server's NUMBER columns come through ODBC as decimals.
struct ColumnRow {
  // The text fields are borrowed pointers, so whatever they point to has to outlive the row. That
  // holds for literals; a row built from a computed string needs storage that stays alive until
  // ColumnAnswer has read it.
  const char* name;
  const char* type;
  const char* owner;  // of an object type
  // Counted in bytes, unlike charLength: NAME, a VARCHAR2 of 20 characters, has 80 here and 20
  // there.
  int64_t dataLength;
  // Null together with a null scale is a bare NUMBER, which takes any number. Null with scale 0 is
  // NUMBER(*,0), expected back as 38 whole digits. The two differ only in the scale, so a null
  // must not be turned into 0.
  std::optional<int64_t> precision;
  std::optional<int64_t> scale;
  int64_t charLength;
  // "C" or "B" decides how the declared length is spelled: NAME becomes VARCHAR2(20 CHAR), CODE
  // becomes VARCHAR2(10 BYTE). It is null for types without a character length.
  const char* charUsed;
  bool nullable;
  // An identity column also carries a default, the nextval of its sequence. The expected
  // definition has the identity flag and no default for ID, so the sequence call must not be taken
  // for a default of its own.
  bool identity;
  bool isVirtual;
  // The source text as the server stores it, trailing blanks and line breaks included: "1 " has to
  // read as 1, "-0.5\n" as -0.5, and "NULL\n" as no default at all.
  const char* dataDefault;
};

// Gives the same number in the form of either driver: 10 is Int(10) natively and Dec("10") through
// ODBC. A missing value is null in both, not zero.
Value Number(bool odbc, std::optional<int64_t> v) {
  if (!v) return Null();
  return odbc ? Dec(std::to_string(*v)) : Int(*v);
}

// The values of a row follow the order of the headings, which is also the order of the select list
// checked in ReadsEveryPartOfATable; a column added to one has to be added to the others at the
// same place. An empty list gives headings without rows, the answer for a table that does not
// exist.
ScriptedAnswer ColumnAnswer(const std::vector<ColumnRow>& columns, bool odbc) {
  Rows rows;
  for (const ColumnRow& c : columns)
    rows.push_back({Text(c.name), Text(c.type), TextOrNull(c.owner), Number(odbc, c.dataLength),
                    Number(odbc, c.precision), Number(odbc, c.scale), Number(odbc, c.charLength),
                    TextOrNull(c.charUsed), Text(c.nullable ? "Y" : "N"),
                    Text(c.identity ? "YES" : "NO"), Text(c.isVirtual ? "YES" : "NO"),
                    TextOrNull(c.dataDefault)});
  return ScriptedAnswer::Rows(
      {"COLUMN_NAME", "DATA_TYPE", "DATA_TYPE_OWNER", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE",
       "CHAR_LENGTH", "CHAR_USED", "NULLABLE", "IDENTITY_COLUMN", "VIRTUAL_COLUMN", "DATA_DEFAULT"},
      std::move(rows));
}

constexpr std::nullopt_t none = std::nullopt;

// "Order Lines" of SCOTT: every type, a composite primary key, a unique constraint, indexes
// of each kind, a foreign key to itself, one to "ORDER" (which refers back) and one to
// another schema.
const std::vector<ColumnRow> kOrderLines = {
    {"ID", "NUMBER", nullptr, 22, 10, 0, 0, nullptr, false, true, false,
     "\"SCOTT\".\"ISEQ$$_73120\".nextval"},
    {"LINE_NO", "NUMBER", nullptr, 22, 5, 0, 0, nullptr, false, false, false, "1 "},
    {"AMOUNT", "NUMBER", nullptr, 22, 12, 2, 0, nullptr, true, false, false, "-0.5\n"},
    {"ANY_NUMBER", "NUMBER", nullptr, 22, none, none, 0, nullptr, true, false, false, nullptr},
    {"WHOLE", "NUMBER", nullptr, 22, none, 0, 0, nullptr, true, false, false, nullptr},
    {"ROUNDED", "NUMBER", nullptr, 22, 5, -2, 0, nullptr, true, false, false, nullptr},
    {"TINY", "NUMBER", nullptr, 22, 3, 5, 0, nullptr, true, false, false, nullptr},
    {"APPROX", "FLOAT", nullptr, 22, 126, none, 0, nullptr, true, false, false, nullptr},
    {"BF", "BINARY_FLOAT", nullptr, 4, none, none, 0, nullptr, true, false, false, "1.5e0"},
    {"BD", "BINARY_DOUBLE", nullptr, 8, none, none, 0, nullptr, true, false, false, nullptr},
    {"NAME", "VARCHAR2", nullptr, 80, none, none, 20, "C", false, false, false, "'it''s'"},
    {"CODE", "VARCHAR2", nullptr, 10, none, none, 10, "B", true, false, false, nullptr},
    {"PARENT_CODE", "VARCHAR2", nullptr, 10, none, none, 10, "B", true, false, false, nullptr},
    {"NNAME", "NVARCHAR2", nullptr, 60, none, none, 30, "C", true, false, false, "N'Zoë'"},
    {"FLAG", "CHAR", nullptr, 1, none, none, 1, "B", true, false, false, "'N'"},
    {"NFIX", "NCHAR", nullptr, 10, none, none, 5, "C", true, false, false, nullptr},
    {"BODY", "CLOB", nullptr, 4000, none, none, 0, nullptr, true, false, false, nullptr},
    {"NBODY", "NCLOB", nullptr, 4000, none, none, 0, nullptr, true, false, false, nullptr},
    {"DATA", "BLOB", nullptr, 4000, none, none, 0, nullptr, true, false, false, nullptr},
    {"HASH", "RAW", nullptr, 16, none, none, 0, nullptr, true, false, false, "SYS_GUID()"},
    {"CREATED", "DATE", nullptr, 7, none, none, 0, nullptr, false, false, false, "SYSDATE"},
    {"DAY", "DATE", nullptr, 7, none, none, 0, nullptr, true, false, false, "trunc(sysdate)"},
    {"STAMP", "TIMESTAMP(6)", nullptr, 11, none, 6, 0, nullptr, true, false, false, "SYSTIMESTAMP"},
    {"ZONED", "TIMESTAMP(9) WITH TIME ZONE", nullptr, 13, none, 9, 0, nullptr, true, false, false,
     "CURRENT_TIMESTAMP(3)"},
    {"LOCALZ", "TIMESTAMP(6) WITH LOCAL TIME ZONE", nullptr, 11, none, 6, 0, nullptr, true, false,
     false, nullptr},
    {"SPAN", "INTERVAL DAY(2) TO SECOND(6)", nullptr, 11, 2, 6, 0, nullptr, true, false, false,
     nullptr},
    {"YM", "INTERVAL YEAR(2) TO MONTH", nullptr, 5, 2, 0, 0, nullptr, true, false, false, nullptr},
    {"RID", "ROWID", nullptr, 10, none, none, 0, nullptr, true, false, false, nullptr},
    {"DOC", "XMLTYPE", "SYS", 2000, none, none, 0, nullptr, true, false, false, nullptr},
    {"SHAPE", "SDO_GEOMETRY", "MDSYS", 1, none, none, 0, nullptr, true, false, false, nullptr},
    {"SCAN", "BFILE", nullptr, 530, none, none, 0, nullptr, true, false, false, nullptr},
    {"TOTAL", "NUMBER", nullptr, 22, none, none, 0, nullptr, true, false, true, "\"AMOUNT\"*2"},
    {"STATUS", "VARCHAR2", nullptr, 40, none, none, 10, "C", true, false, false, "NULL\n"},
    {"ORDER", "NUMBER", nullptr, 22, 10, 0, 0, nullptr, true, false, false, nullptr},
    {"Größe", "NVARCHAR2", nullptr, 20, none, none, 10, "C", true, false, false, nullptr},
};

// One row for each column of a constraint, so a composite key repeats its name, and the row order
// is the order of the key. Columns of a foreign key are paired row by row: FK_REGION ties CODE to
// ID and LINE_NO to NO.
ScriptedAnswer ConstraintAnswer() {
  auto row = [](const char* name, const char* type, const char* column, const char* index,
                const char* refOwner, const char* refTable, const char* refColumn,
                const char* rule) {
    return std::vector<Value>{
        Text(name),           Text(type),           Text(column),          TextOrNull(index),
        TextOrNull(refOwner), TextOrNull(refTable), TextOrNull(refColumn), TextOrNull(rule)};
  };
  // Two headings are COLUMN_NAME, first the constrained column and then the referenced one, so the
  // name alone does not tell them apart; the position does.
  return ScriptedAnswer::Rows(
      {"CONSTRAINT_NAME", "CONSTRAINT_TYPE", "COLUMN_NAME", "INDEX_NAME", "OWNER", "TABLE_NAME",
       "COLUMN_NAME", "DELETE_RULE"},
      {row("PK_ORDER_LINES", "P", "ID", "PK_ORDER_LINES", nullptr, nullptr, nullptr, nullptr),
       row("PK_ORDER_LINES", "P", "LINE_NO", "PK_ORDER_LINES", nullptr, nullptr, nullptr, nullptr),
       row("FK_LINES_ORDER", "R", "ORDER", nullptr, "SCOTT", "ORDER", "ID", "CASCADE"),
       row("FK_LINES_PARENT", "R", "PARENT_CODE", nullptr, "SCOTT", "Order Lines", "CODE",
           "NO ACTION"),
       row("FK_REGION", "R", "CODE", nullptr, "SALES", "REGIONS", "ID", "SET NULL"),
       row("FK_REGION", "R", "LINE_NO", nullptr, "SALES", "REGIONS", "NO", "SET NULL"),
       row("UQ_LINES_CODE", "U", "CODE", "UQ_LINES_CODE", nullptr, nullptr, nullptr, nullptr)});
}

// NOT NULL is stored as a check constraint too. Those on LINE_NO and NAME repeat what NULLABLE
// already says and are expected to vanish, while CK_AMOUNT and the one on STATUS, a column that
// reports taking nulls, must be listed as not copied.
ScriptedAnswer CheckAnswer() {
  return ScriptedAnswer::Rows({"CONSTRAINT_NAME", "SEARCH_CONDITION"},
                              {{Text("CK_AMOUNT"), Text("AMOUNT > 0")},
                               {Text("SYS_C0011"), Text("\"LINE_NO\" IS NOT NULL")},
                               {Text("SYS_C0012"), Text("\"NAME\" IS NOT NULL")},
                               // A NOT NULL of a column that takes nulls: not switched on.
                               {Text("SYS_C0013"), Text("\"STATUS\" IS NOT NULL")}});
}

// Holds the indexes behind the primary key and the unique constraint as well, which the expected
// definition leaves out of its index list because the constraints stand for them. SYS_NC00036$ is
// the hidden column of an expression index and is not among the rows of kOrderLines.
ScriptedAnswer IndexAnswer() {
  auto row = [](const char* name, const char* type, const char* uniqueness, const char* column) {
    return std::vector<Value>{Text(name), Text(type), Text(uniqueness), Text(column)};
  };
  return ScriptedAnswer::Rows(
      {"INDEX_NAME", "INDEX_TYPE", "UNIQUENESS", "COLUMN_NAME"},
      {row("Bitmap Flag", "BITMAP", "NONUNIQUE", "FLAG"),
       row("IX_LINES_NAME", "NORMAL", "NONUNIQUE", "NAME"),
       row("IX_TEXT", "DOMAIN", "NONUNIQUE", "BODY"),
       row("IX_UPPER", "FUNCTION-BASED NORMAL", "NONUNIQUE", "SYS_NC00036$"),
       row("PK_ORDER_LINES", "NORMAL", "UNIQUE", "ID"),
       row("PK_ORDER_LINES", "NORMAL", "UNIQUE", "LINE_NO"),
       row("UQ_LINES_CODE", "NORMAL", "UNIQUE", "CODE"),
       row("UX_NNAME", "NORMAL", "UNIQUE", "NNAME"), row("UX_NNAME", "NORMAL", "UNIQUE", "NFIX")});
}

// The answers are queued in the order in which ReadTable asks: current schema, columns,
// constraints, checks, indexes, triggers. A query added, dropped or moved there needs the same
// change here, or a query gets the rows meant for another.
void ScriptOrderLines(ScriptedServer& server, bool odbc) {
  server.Answer(OneColumn("SCHEMA", {{Text("SCOTT")}}));
  server.Answer(ColumnAnswer(kOrderLines, odbc));
  server.Answer(ConstraintAnswer());
  server.Answer(CheckAnswer());
  server.Answer(IndexAnswer());
  server.Answer(OneColumn("TRIGGER_NAME", {{Text("TRG_LINES_BI")}}));
}

// What must come out of the scripted rows, written by hand. It also serves as the input of
// CreatesTheTableWithItsKeys, so a change here alters the expected DDL too.
TableDefinition ExpectedOrderLines() {
  using K = ColumnDefault::Kind;
  TableDefinition t;
  t.schema = "SCOTT";
  t.name = "Order Lines";
  // Each type keeps the server's spelling beside the neutral form. NUMBER(5,-2) goes up to
  // 9999900, so it needs 7 whole digits; NUMBER(3,5) goes up to 0.00999, so it needs 5 digits, all
  // decimals. An Oracle DATE has a time of day and therefore reads as a timestamp without
  // fractions. SHAPE and SCAN have no column here, while TOTAL stays as a plain number without its
  // expression.
  t.columns = {
      Column("ID", Decimal(10, 0, "NUMBER(10,0)"), true, {}, true),
      Column("LINE_NO", Decimal(5, 0, "NUMBER(5,0)"), true, Digits("1")),
      Column("AMOUNT", Decimal(12, 2, "NUMBER(12,2)"), false, Digits("-0.5")),
      Column("ANY_NUMBER", Decimal(0, 0, "NUMBER")),
      Column("WHOLE", Decimal(38, 0, "NUMBER(*,0)")),
      Column("ROUNDED", Decimal(7, 0, "NUMBER(5,-2)")),
      Column("TINY", Decimal(5, 5, "NUMBER(3,5)")),
      Column("APPROX", Decimal(0, 0, "FLOAT(126)")),
      Column("BF", Float(32, "BINARY_FLOAT"), false, Digits("1.5e0")),
      Column("BD", Float(64, "BINARY_DOUBLE")),
      Column("NAME", Text(20, false, "VARCHAR2(20 CHAR)"), true, Said("it's")),
      Column("CODE", Text(10, false, "VARCHAR2(10 BYTE)")),
      Column("PARENT_CODE", Text(10, false, "VARCHAR2(10 BYTE)")),
      Column("NNAME", Text(30, false, "NVARCHAR2(30)"), false, Said("Zoë")),
      Column("FLAG", Text(1, true, "CHAR(1 BYTE)"), false, Said("N")),
      Column("NFIX", Text(5, true, "NCHAR(5)")),
      Column("BODY", Text(0, false, "CLOB")),
      Column("NBODY", Text(0, false, "NCLOB")),
      Column("DATA", Binary(0, false, "BLOB")),
      Column("HASH", Binary(16, false, "RAW(16)"), false, {K::Expression, "SYS_GUID()"}),
      Column("CREATED", Moment(TypeKind::Timestamp, 0, false, "DATE"), true,
             Now(K::CurrentTimestamp)),
      Column("DAY", Moment(TypeKind::Timestamp, 0, false, "DATE"), false, Now(K::CurrentDate)),
      Column("STAMP", Moment(TypeKind::Timestamp, 6, false, "TIMESTAMP(6)"), false,
             Now(K::CurrentTimestamp)),
      Column("ZONED", Moment(TypeKind::Timestamp, 9, true, "TIMESTAMP(9) WITH TIME ZONE"), false,
             Now(K::CurrentTimestamp)),
      Column("LOCALZ", Moment(TypeKind::Timestamp, 6, true, "TIMESTAMP(6) WITH LOCAL TIME ZONE")),
      Column("SPAN", Kind(TypeKind::Interval, "INTERVAL DAY(2) TO SECOND(6)")),
      Column("YM", Kind(TypeKind::Interval, "INTERVAL YEAR(2) TO MONTH")),
      Column("RID", Text(18, false, "ROWID")),
      Column("DOC", Text(0, false, "XMLTYPE")),
      Column("TOTAL", Decimal(0, 0, "NUMBER")),
      Column("STATUS", Text(10, false, "VARCHAR2(10 CHAR)")),
      Column("ORDER", Decimal(10, 0, "NUMBER(10,0)")),
      Column("Größe", Text(10, false, "NVARCHAR2(10)")),
  };
  // The column order is part of the key and follows the rows of the answer.
  t.primaryKey = KeyDefinition{"PK_ORDER_LINES", {"ID", "LINE_NO"}};
  t.uniques = {{"UQ_LINES_CODE", {"CODE"}}};
  // A bitmap index is kept as an ordinary one, since only its columns and its uniqueness are
  // carried over.
  t.indexes = {{"Bitmap Flag", {"FLAG"}, false},
               {"IX_LINES_NAME", {"NAME"}, false},
               {"UX_NNAME", {"NNAME", "NFIX"}, true}};
  // The empty third field means the table's own schema: SCOTT is dropped, SALES is kept. The last
  // two fields are the rules on delete and on update; NO ACTION reads as an empty rule, and the
  // update rule is empty because the catalogue row has a delete rule only.
  t.foreignKeys = {
      {"FK_LINES_ORDER", {"ORDER"}, "", "ORDER", {"ID"}, "CASCADE", ""},
      {"FK_LINES_PARENT", {"PARENT_CODE"}, "", "Order Lines", {"CODE"}, "", ""},
      {"FK_REGION", {"CODE", "LINE_NO"}, "SALES", "REGIONS", {"ID", "NO"}, "SET NULL", ""}};
  // Whatever the definition cannot carry is named here with its reason, so that nothing is lost
  // silently. TOTAL appears both here and among the columns: its data is kept, its formula is not.
  t.notCopied = {"column SHAPE (SDO_GEOMETRY)",          "column SCAN (BFILE)",
                 "computed column TOTAL (\"AMOUNT\"*2)", "check constraint CK_AMOUNT",
                 "check constraint SYS_C0013",           "index IX_TEXT (DOMAIN)",
                 "index IX_UPPER (an expression)",       "trigger TRG_LINES_BI"};
  return t;
}

// Starts with OWNER on purpose: put after "TABLE_" it also gives the condition on TABLE_OWNER that
// the trigger query uses.
const char* const kWhere = "OWNER = 'SCOTT' and TABLE_NAME = 'Order Lines'";

class OracleSchemaCatalogTest : public CatalogTest {
 protected:
  // Passes an empty schema, which makes ReadTable ask for the current one first; that is why the
  // script begins with the SCHEMA answer. The answers are queued before the session is opened.
  TableDefinition ReadOrderLines(TMoveUnit& unit, ScriptedServer& server, bool odbc) {
    ScriptOrderLines(server, odbc);
    UnitSession session(unit);
    TableDefinition read = Ora().ReadTable(session, {"", "Order Lines", "SCOTT.Order Lines"});
    // An answer left over would mean that a query was skipped, which the resulting definition
    // alone might not show.
    EXPECT_EQ(server.PendingAnswers(), 0u);
    return read;
  }
};

TEST_F(OracleSchemaCatalogTest, ReadsEveryPartOfATable) {
  TMoveUnit& unit = Oracle();
  const TableDefinition read = ReadOrderLines(unit, *oracle_, false);
  EXPECT_EQ(DefinitionLines(read), DefinitionLines(ExpectedOrderLines()));

  const Texts sql = oracle_->PreparedSql();
  // Stops the test here on a mismatch, because the lines below index up to sql[5].
  ASSERT_EQ(sql.size(), 6u);
  EXPECT_EQ(sql[0], kCurrentSchema);
  // HIDDEN_COLUMN = 'NO' keeps out columns the server adds itself, such as the one behind an
  // expression index, and COLUMN_ID gives the order in which the table was declared.
  EXPECT_EQ(sql[1],
            std::string("select COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER, DATA_LENGTH, "
                        "DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED, NULLABLE, "
                        "IDENTITY_COLUMN, VIRTUAL_COLUMN, DATA_DEFAULT from SYS.ALL_TAB_COLS "
                        "where ") +
                kWhere + " and HIDDEN_COLUMN = 'NO' order by COLUMN_ID");
  // The first two statements are compared in full above; the rest need only be limited to this
  // table. The trigger query passes too, as TABLE_OWNER contains the text OWNER.
  for (size_t i = 2; i < sql.size(); ++i) {
    const bool byTableOwner = i == 4;  // ALL_INDEXES keeps the table's owner apart
    EXPECT_NE(sql[i].find(byTableOwner ? "i.TABLE_OWNER = 'SCOTT' and i.TABLE_NAME = 'Order Lines'"
                                       : kWhere),
              std::string::npos)
        << sql[i];
  }
  EXPECT_EQ(sql[5], std::string("select TRIGGER_NAME from SYS.ALL_TRIGGERS where TABLE_") + kWhere +
                        " order by TRIGGER_NAME");
}

// The schema is given here, so no query for the current one is made and the column answer comes
// first. Quotes are doubled in the SQL literals but stay single in the message.
TEST_F(OracleSchemaCatalogTest, NamesReachTheCatalogueAsLiterals) {
  TMoveUnit& unit = Oracle();
  UnitSession session(unit);
  oracle_->Answer(ColumnAnswer({}, false));
  EXPECT_EQ(Message([&] {
              Ora().ReadTable(session, {"O'Neil", "it's", "O'Neil.it's"});
            }),
            "Table \"O'Neil\".\"it's\" is not in the catalogue of Oracle");
  // Without column rows the read ends at once: the queries for constraints, checks, indexes and
  // triggers are not sent, so a single answer is enough.
  ASSERT_EQ(oracle_->PreparedSql().size(), 1u);
  EXPECT_NE(oracle_->PreparedSql()[0].find("where OWNER = 'O''Neil' and TABLE_NAME = 'it''s' "),
            std::string::npos);
}

TEST_F(OracleSchemaCatalogTest, UserTablesAreTheBaseTablesOfTheCurrentSchema) {
  TMoveUnit& unit = Oracle();
  UnitSession session(unit);
  oracle_->Answer(OneColumn("SCHEMA", {{Text("SCOTT")}}));
  oracle_->Answer(
      ScriptedAnswer::Rows({"OWNER", "TABLE_NAME"},
                           {{Text("SCOTT"), Text("ORDER")}, {Text("SCOTT"), Text("Order Lines")}}));
  const std::vector<CatalogTable> tables = Ora().UserTables(session);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[1].schema, "SCOTT");
  EXPECT_EQ(tables[1].name, "Order Lines");
  // As the dialect's own table lookups name a table.
  EXPECT_EQ(tables[1].reference, "SCOTT.Order Lines");
  // The conditions leave out what ALL_TABLES lists besides ordinary tables: temporary and nested
  // ones, those kept by domain indexes, dropped ones in the recycle bin, and the containers of
  // materialized views and their logs. The IOT_TYPE test keeps heap and index-organized tables but
  // not the overflow segments of the latter.
  EXPECT_EQ(oracle_->PreparedSql(),
            (Texts{kCurrentSchema,
                   "select OWNER, TABLE_NAME from SYS.ALL_TABLES where OWNER = 'SCOTT' and "
                   "TEMPORARY = 'N' and SECONDARY = 'N' and NESTED = 'NO' and DROPPED = 'NO' and "
                   "(IOT_TYPE is null or IOT_TYPE = 'IOT') and TABLE_NAME not in (select "
                   "MVIEW_NAME from SYS.ALL_MVIEWS where OWNER = 'SCOTT') and TABLE_NAME not in "
                   "(select LOG_TABLE from SYS.ALL_MVIEW_LOGS where LOG_OWNER = 'SCOTT') order "
                   "by TABLE_NAME"}));
}

// A connection through a data source of the ODBC driver manager, whose NUMBER columns come
// as decimals: the same definition from the same SQL.
TEST_F(OracleSchemaCatalogTest, ReadsTheSameThroughOdbc) {
  // Registered before Connect, so that the odbc part of the URL finds the scripted driver.
  auto odbc = ScriptedServer::Register("odbc", skOracle);
  TMoveUnit& unit = db_.Connect(3, "zdbc:odbc://db/ORCL?UID=scott;PWD=tiger");
  // The rest makes sense only if the unit has recognised Oracle behind the ODBC driver, so the
  // test stops here otherwise.
  ASSERT_EQ(unit.ServerKind(), skOracle);
  const TableDefinition read = ReadOrderLines(unit, *odbc, true);
  EXPECT_EQ(DefinitionLines(read), DefinitionLines(ExpectedOrderLines()));

  TMoveUnit& native = Oracle();
  // Read again natively only to record its SQL for the comparison below; the definition itself is
  // not needed.
  ReadOrderLines(native, *oracle_, false);
  EXPECT_EQ(odbc->PreparedSql(), oracle_->PreparedSql());
}

// --- DDL ------------------------------------------------------------------------------

TEST(OracleSchemaTest, CreatesTheTableWithItsKeys) {
  SchemaNotes notes;
  // The primary key and the unique constraint go into the one statement. Indexes and foreign keys
  // of the definition are left to statements of their own, which lets tables that refer to each
  // other be created first.
  const std::vector<std::string> sql = Ora().CreateTableSQL(ExpectedOrderLines(), true, notes);
  ASSERT_EQ(sql.size(), 1u);
  // ORDER is quoted as a reserved word, "Order Lines" for its blank and "Größe" for its letters;
  // plain names stay bare. DEFAULT stands before NOT NULL, as Oracle's syntax demands. Text
  // lengths double again: the 18 characters of a ROWID become NVARCHAR2(36). Timestamps without a
  // zone default to LOCALTIMESTAMP, those with one to CURRENT_TIMESTAMP.
  EXPECT_EQ(sql[0],
            "CREATE TABLE \"Order Lines\" (ID NUMBER(10) GENERATED BY DEFAULT AS IDENTITY NOT "
            "NULL, LINE_NO NUMBER(5) DEFAULT 1 NOT NULL, AMOUNT NUMBER(12,2) DEFAULT -0.5, "
            "ANY_NUMBER NUMBER, WHOLE NUMBER(38), ROUNDED NUMBER(7), TINY NUMBER(5,5), APPROX "
            "NUMBER, BF BINARY_FLOAT DEFAULT 1.5e0, BD BINARY_DOUBLE, NAME NVARCHAR2(40) DEFAULT "
            "N'it''s' NOT NULL, CODE NVARCHAR2(20), PARENT_CODE NVARCHAR2(20), NNAME "
            "NVARCHAR2(60) DEFAULT N'Zoë', FLAG NCHAR(1) DEFAULT N'N', NFIX NCHAR(5), BODY NCLOB, "
            "NBODY NCLOB, DATA BLOB, HASH RAW(16), CREATED TIMESTAMP(0) DEFAULT LOCALTIMESTAMP "
            "NOT NULL, DAY TIMESTAMP(0) DEFAULT TRUNC(SYSDATE), STAMP TIMESTAMP(6) DEFAULT "
            "LOCALTIMESTAMP, ZONED TIMESTAMP(9) WITH TIME ZONE DEFAULT CURRENT_TIMESTAMP, LOCALZ "
            "TIMESTAMP(6) WITH TIME ZONE, SPAN NVARCHAR2(100), YM NVARCHAR2(100), RID "
            "NVARCHAR2(36), DOC NCLOB, TOTAL NUMBER, STATUS NVARCHAR2(20), \"ORDER\" NUMBER(10), "
            "\"Größe\" NVARCHAR2(20), CONSTRAINT PK_ORDER_LINES PRIMARY KEY (ID, LINE_NO), "
            "CONSTRAINT UQ_LINES_CODE UNIQUE (CODE))");
  // Only losses of this step are noted. The entries of notCopied, already reported by the
  // definition, are not repeated.
  EXPECT_EQ(notes, (Texts{"column HASH: default SYS_GUID() not copied",
                          "column SPAN: interval created as its text form, NVARCHAR2(100)",
                          "column YM: interval created as its text form, NVARCHAR2(100)"}));
}

TEST(OracleSchemaTest, ConstraintIndexAndForeignKeyStatements) {
  TableDefinition t;
  t.name = "Order Lines";
  EXPECT_EQ(Ora().AddUniqueSQL(t, {"UQ_LINES_CODE", {"CODE", "Größe"}}),
            "ALTER TABLE \"Order Lines\" ADD CONSTRAINT UQ_LINES_CODE UNIQUE (CODE, \"Größe\")");
  // Index names are the schema's here: a per-table one gets the table's name.
  EXPECT_EQ(Ora().CreateIndexSQL(t, {"code", {"code"}, false}),
            "CREATE INDEX \"Order Lines_code\" ON \"Order Lines\" (code)");
  // An index without a name gets one from IX_, the table and its columns. The column order is
  // quoted even in lower case, since reserved words are reserved in any case.
  EXPECT_EQ(Ora().CreateIndexSQL(t, {"", {"NAME", "order"}, true}),
            "CREATE UNIQUE INDEX \"IX_Order Lines_NAME_order\" ON \"Order Lines\" (NAME, "
            "\"order\")");
  // Only what the server does on delete; on update it refuses, as NO ACTION does.
  EXPECT_EQ(Ora().AddForeignKeySQL(
                t, {"FK_LINES_ORDER", {"ORDER"}, "", "ORDER", {"ID"}, "CASCADE", "CASCADE"}),
            "ALTER TABLE \"Order Lines\" ADD CONSTRAINT FK_LINES_ORDER FOREIGN KEY (\"ORDER\") "
            "REFERENCES \"ORDER\" (ID) ON DELETE CASCADE");
  // Oracle has no ON DELETE SET DEFAULT, so the rule is left out, which refuses the delete as NO
  // ACTION does. The schema is written because the definition names one.
  EXPECT_EQ(Ora().AddForeignKeySQL(
                t, {"FK_REGION", {"CODE"}, "SALES", "REGIONS", {"ID"}, "SET DEFAULT", ""}),
            "ALTER TABLE \"Order Lines\" ADD CONSTRAINT FK_REGION FOREIGN KEY (CODE) REFERENCES "
            "SALES.REGIONS (ID)");
}

TEST(OracleSchemaTest, DefaultsOfEachKind) {
  using K = ColumnDefault::Kind;
  const struct {
    ColumnType type;
    // The same default is written differently for each type: the text true becomes 1 because a
    // boolean is a NUMBER(1), and the current date is truncated because an Oracle DATE would
    // otherwise keep the time of day.
    ColumnDefault value;
    const char* sql;  // null: not copied
  } cases[] = {
      {Integer(32), {K::Number, "-7"}, " DEFAULT -7"},
      {Kind(TypeKind::Boolean), {K::Text, "true"}, " DEFAULT 1"},
      {Kind(TypeKind::Boolean), {K::Number, "0"}, " DEFAULT 0"},
      {Text(10), {K::Text, "O'Neil"}, " DEFAULT N'O''Neil'"},
      {Kind(TypeKind::Date), {K::Text, "2024-02-29"}, " DEFAULT DATE '2024-02-29'"},
      {Kind(TypeKind::Date), {K::CurrentDate, ""}, " DEFAULT TRUNC(SYSDATE)"},
      {Kind(TypeKind::Date), {K::CurrentTimestamp, ""}, " DEFAULT SYSDATE"},
      {Moment(TypeKind::Timestamp, 6),
       {K::Text, "2024-02-29 10:00:00"},
       " DEFAULT TIMESTAMP '2024-02-29 10:00:00'"},
      {Moment(TypeKind::Timestamp, 6), {K::CurrentTimestamp, ""}, " DEFAULT LOCALTIMESTAMP"},
      {Moment(TypeKind::Timestamp, 6, true),
       {K::CurrentTimestamp, ""},
       " DEFAULT CURRENT_TIMESTAMP"},
      {Moment(TypeKind::Time, 0), {K::CurrentTime, ""}, nullptr},
      {Text(10), {K::Expression, "upper(user)"}, nullptr},
  };
  for (const auto& c : cases) {
    TableDefinition t;
    t.name = "T";
    t.columns = {Column("C", c.type, false, c.value)};
    SchemaNotes notes;
    const std::string sql = Ora().CreateTableSQL(t, true, notes)[0];
    std::string note;
    // The type text comes from ColumnTypeSQL itself, so what follows the head is just the default
    // clause and the closing bracket. For the first case the head is "CREATE TABLE T (C
    // NUMBER(10)" and the rest " DEFAULT -7)".
    const std::string head = "CREATE TABLE T (C " + Ora().ColumnTypeSQL(c.type, note);
    // Has to stop the test on a mismatch, since cutting at the length of the head would give a
    // meaningless rest, or throw if the statement were shorter.
    ASSERT_TRUE(sql.starts_with(head)) << sql;
    EXPECT_EQ(sql.substr(head.size()), std::string(c.sql ? c.sql : "") + ")") << sql;
    // Looks for these words rather than for an empty list, because types such as boolean and time
    // bring notes of their own that have nothing to do with the default.
    const bool noted = std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
      return n.find("not copied") != std::string::npos;
    });
    EXPECT_EQ(noted, c.sql == nullptr) << sql;
  }
}

// START WITH LIMIT VALUE makes the server itself find the highest key and go on after it, so no
// query for the maximum is needed and no answer is scripted.
TEST_F(OracleSchemaCatalogTest, IdentityFollowsTheHighestKey) {
  TMoveUnit& unit = Oracle();
  UnitSession session(unit);
  TableDefinition t;
  t.name = "Order Lines";
  const ColumnDefinition id = Column("Id", Integer(32), true, {}, true);
  const Texts expected{
      "ALTER TABLE \"Order Lines\" MODIFY (Id GENERATED BY DEFAULT AS IDENTITY (START WITH "
      "LIMIT VALUE))"};
  EXPECT_EQ(Ora().SetIdentityAfterMax(session, t, id), expected);
  // The statements returned must be the ones that were run, so both are held against the same
  // list.
  EXPECT_EQ(oracle_->ExecutedSql(), expected);
}

// --- created types read back ----------------------------------------------------------

// The ALL_TAB_COLS row the server gives for a column created as `sql`.
ColumnRow RowOfCreated(const std::string& sql) {
  ColumnRow row{"C", sql.c_str(), nullptr, 0, none, none, 0, "B", true, false, false, nullptr};
  // Splits a name with up to two numbers: NUMBER(5,-2) gives NUMBER, 5 and -2, while DATE gives
  // the name alone.
  static const std::regex spelled(R"((\w+)(?:\((\d+)(?:,(-?\d+))?\))?)");
  std::smatch m;
  if (sql.starts_with("TIMESTAMP") || sql.starts_with("INTERVAL")) {
    // The last bracket holds the fractional digits: 6 in INTERVAL DAY(0) TO SECOND(6), 9 in
    // TIMESTAMP(9) WITH TIME ZONE. Parsing stops at the closing bracket. The type keeps its full
    // spelling, as in the server's DATA_TYPE.
    row.scale = std::stoll(sql.substr(sql.rfind('(') + 1));
    return row;
  }
  EXPECT_TRUE(std::regex_match(sql, m, spelled)) << sql;
  static std::string type;
  type = m[1];
  row.type = type.c_str();
  const int64_t first = m[2].matched ? std::stoll(m[2]) : 0;
  // A bare NUMBER must keep both fields null, since that is what marks it as unlimited; NUMBER(10)
  // gets scale 0, as the server reports it.
  if (type == "NUMBER" && m[2].matched) {
    row.precision = first;
    row.scale = m[3].matched ? std::stoll(m[3]) : 0;
  }
  // National characters take two bytes each in the byte length, so NVARCHAR2(40) has 80 bytes and
  // 40 characters.
  if (type == "NVARCHAR2" || type == "NCHAR") {
    row.charLength = first;
    row.dataLength = 2 * first;
    row.charUsed = "C";
  }
  if (type == "VARCHAR2" || type == "RAW") row.dataLength = row.charLength = first;
  return row;
}

TEST_F(OracleSchemaCatalogTest, CreatedTypesHoldEveryValue) {
  TMoveUnit& unit = Oracle();
  UnitSession session(unit);
  for (const TypeCase& c : kTypeCases) {
    std::string note;
    const std::string sql = Ora().ColumnTypeSQL(c.type, note);
    oracle_->Answer(ColumnAnswer({RowOfCreated(sql)}, false));
    // Empty answers for constraints, checks, indexes and triggers. The schema is given in the call
    // below, so no answer for the current schema is queued; the count must match the queries
    // ReadTable makes after the columns.
    for (int empty = 0; empty < 4; ++empty) oracle_->Answer(NoRows());
    const TableDefinition read = Ora().ReadTable(session, {"SCOTT", "T", "SCOTT.T"});
    ASSERT_EQ(read.columns.size(), 1u) << sql;
    const ColumnType& back = read.columns[0].type;
    // The widest exact type of this server, where none holds every value, need not.
    if (!c.noted || back.kind != c.type.kind) {
      EXPECT_TRUE(Holds(back, c.type))
          << TypeText(c.type) << " -> " << sql << " -> " << TypeText(back);
    }
    // Created again from what was read: the same type, where reading kept the kind and
    // the digits as written.
    const bool same = back.kind == c.type.kind && back.kind != TypeKind::Text &&
                      !(c.type.scale < 0 || c.type.scale > c.type.precision);
    if (same) {
      std::string again;
      EXPECT_EQ(Ora().ColumnTypeSQL(back, again), sql) << TypeText(back);
    }
  }
}

}  // namespace
}  // namespace tarlic::test
