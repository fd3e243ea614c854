// Every value type through a prepared INSERT with placeholders and back through a cursor.
#include <string>

#include "FirebirdFixture.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

struct TypeCase {
  const char* column;  // the column's type in CREATE TABLE
  Value sent;
  Value expected;  // what the cursor gives back
};

std::string Describe(const Value& v) {
  return std::string(DataTypeName(v.type())) + " " +
         (v.type() == DataType::Binary ? std::to_string(v.bytes().size()) + " bytes"
                                       : v.asText().substr(0, 80));
}

void Exec(Connection& db, const std::string& sql) {
  auto st = db.createStatement();
  st->prepare(sql);
  st->execute({});
}

// Inserts every case into a one-column table of its own (named with `prefix`) and reads it
// back.
void ExpectRoundTrips(Connection& db, const std::vector<TypeCase>& cases,
                      const std::string& prefix = "T") {
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string table = prefix + std::to_string(i);
    Exec(db, "CREATE TABLE " + table + " (V " + cases[i].column + ")");
    auto insert = db.createStatement();
    insert->prepare("INSERT INTO " + table + " (V) VALUES (?)");
    const Value sent[] = {cases[i].sent};
    ASSERT_EQ(insert->execute(sent), 1) << cases[i].column;
    auto select = db.createStatement();
    select->prepare("SELECT V FROM " + table);
    select->execute({});
    std::vector<Value> row(1);
    ASSERT_TRUE(select->fetch(row)) << cases[i].column;
    EXPECT_EQ(row[0], cases[i].expected)
        << cases[i].column << ": sent " << Describe(cases[i].sent) << ", got " << Describe(row[0]);
    EXPECT_FALSE(select->fetch(row));
  }
}

TEST_F(FirebirdTest, NumbersRoundTripAtTheirLimits) {
  const std::vector<TypeCase> cases = {
      {"SMALLINT", Int(-32768), Int(-32768)},
      {"SMALLINT", Int(32767), Int(32767)},
      {"INTEGER", Int(-2147483648LL), Int(-2147483648LL)},
      {"INTEGER", Int(2147483647), Int(2147483647)},
      {"BIGINT", Int(INT64_MIN), Int(INT64_MIN)},
      {"BIGINT", Int(INT64_MAX), Int(INT64_MAX)},
      {"NUMERIC(18,4)", Dec("99999999999999.9999"), Dec("99999999999999.9999")},
      {"NUMERIC(18,4)", Dec("-99999999999999.9999"), Dec("-99999999999999.9999")},
      {"NUMERIC(18,4)", Dec("0.0001"), Dec("0.0001")},
      {"NUMERIC(18,4)", Int(5), Dec("5.0000")},
      {"NUMERIC(18,4)", Text("-12.5"), Dec("-12.5000")},
      {"NUMERIC(18,4)", Dbl(0.1), Dec("0.1000")},
      {"NUMERIC(9,2)", Dbl(2.75), Dec("2.75")},
      {"NUMERIC(4,2)", Dec("99.99"), Dec("99.99")},  // 16-bit storage
      {"NUMERIC(4,2)", Dec("-99.99"), Dec("-99.99")},
      {"NUMERIC(9,3)", Dec("999999.999"), Dec("999999.999")},  // 32-bit storage
      {"NUMERIC(9,3)", Dec("-0.001"), Dec("-0.001")},
      {"DECIMAL(18,0)", Dec("123456789012345678"), Int(123456789012345678LL)},
      {"INTEGER", Dec("42.000"), Int(42)},
      {"INTEGER", Text("-17"), Int(-17)},
      {"DOUBLE PRECISION", Dbl(1.0 / 3), Dbl(1.0 / 3)},
      {"DOUBLE PRECISION", Dbl(-1.7976931348623157e308), Dbl(-1.7976931348623157e308)},
      {"DOUBLE PRECISION", Dbl(4.9e-324), Dbl(4.9e-324)},
      {"FLOAT", Dbl(1.5), Dbl(1.5)},
      {"BOOLEAN", Bool(true), Bool(true)},
      {"BOOLEAN", Bool(false), Bool(false)},
  };
  ExpectRoundTrips(*db_, cases);
}

TEST_F(FirebirdTest, DatesAndTimesRoundTripIncludingOldDates) {
  const std::vector<TypeCase> cases = {
      {"DATE", Day(1858, 11, 17), Day(1858, 11, 17)},  // day 0 of the server's calendar
      {"DATE", Day(1858, 11, 16), Day(1858, 11, 16)},
      {"DATE", Day(1, 1, 1), Day(1, 1, 1)},
      {"DATE", Day(1600, 2, 29), Day(1600, 2, 29)},
      {"DATE", Day(1899, 12, 31), Day(1899, 12, 31)},
      {"DATE", Day(9999, 12, 31), Day(9999, 12, 31)},
      {"DATE", Text("2024-02-29"), Day(2024, 2, 29)},
      {"TIME", Clock(0, 0, 0, 0), Clock(0, 0, 0, 0)},
      {"TIME", Clock(23, 59, 59, 999900), Clock(23, 59, 59, 999900)},
      {"TIME", Clock(12, 0, 0, 123400), Clock(12, 0, 0, 123400)},  // 1/10000 s resolution
      {"TIMESTAMP", Stamp(1800, 1, 1, 0, 0, 0, 100), Stamp(1800, 1, 1, 0, 0, 0, 100)},
      {"TIMESTAMP", Stamp(2024, 2, 29, 12, 34, 56, 789100), Stamp(2024, 2, 29, 12, 34, 56, 789100)},
      {"TIMESTAMP", Stamp(1, 1, 1, 0, 0, 0, 0), Stamp(1, 1, 1, 0, 0, 0, 0)},
      {"TIMESTAMP", Stamp(9999, 12, 31, 23, 59, 59, 999900),
       Stamp(9999, 12, 31, 23, 59, 59, 999900)},
      {"TIMESTAMP", Day(2001, 9, 9), Stamp(2001, 9, 9, 0, 0, 0, 0)},
  };
  ExpectRoundTrips(*db_, cases);
}

// Every case goes through a UTF8 connection and through a WIN1251 one: the driver converts
// between the connection character set and UTF-8, and NONE and OCTETS keep their bytes.
TEST_F(FirebirdTest, TextKeepsItsBytesAndCharPadding) {
  const std::string russian = "Привет, мир";
  const std::vector<TypeCase> cases = {
      {"VARCHAR(20)", Text(""), Text("")},
      {"VARCHAR(20)", Text(russian), Text(russian)},
      {"VARCHAR(11)", Text(russian), Text(russian)},  // 11 characters, 20 bytes
      {"VARCHAR(20) CHARACTER SET WIN1251", Text(russian), Text(russian)},
      {"VARCHAR(11) CHARACTER SET WIN1251", Text(russian), Text(russian)},
      {"VARCHAR(6) CHARACTER SET KOI8R", Text("Ёжик ё"), Text("Ёжик ё")},
      {"VARCHAR(20) CHARACTER SET NONE", Text("plain"), Text("plain")},
      {"VARCHAR(20) CHARACTER SET NONE", Text(russian), Text(russian)},  // UTF-8 bytes kept
      {"CHAR(5)", Text("ab"), Text("ab   ")},
      {"CHAR(5)", Text(""), Text("     ")},
      {"CHAR(3)", Text("жж"), Text("жж ")},
      {"CHAR(3)", Text("жжж"), Text("жжж")},
      {"CHAR(4) CHARACTER SET WIN1251", Text("ё"), Text("ё   ")},
      {"CHAR(4) CHARACTER SET OCTETS", Bin(std::string("\0\x01\xFF", 3)),
       Bin(std::string("\0\x01\xFF\0", 4))},
      {"VARCHAR(8) CHARACTER SET OCTETS", Bin(std::string("\0\x80", 2)),
       Bin(std::string("\0\x80", 2))},
      {"VARCHAR(20)", Int(-42), Text("-42")},
      {"VARCHAR(20)", Dec("1.50"), Text("1.50")},
      {"BLOB SUB_TYPE TEXT", Text(""), Text("")},
      {"BLOB SUB_TYPE TEXT", Text(russian), Text(russian)},
      {"BLOB SUB_TYPE TEXT CHARACTER SET WIN1251", Text(russian), Text(russian)},
      {"BLOB SUB_TYPE TEXT CHARACTER SET NONE", Text(russian), Text(russian)},
      {"BLOB SUB_TYPE BINARY", Bin(""), Bin("")},
  };
  ExpectRoundTrips(*db_, cases);
  auto win = open({{"codepage", "win1251"}});
  ExpectRoundTrips(*win, cases, "W");

  // Characters beyond WIN1251 only through the UTF8 connection.
  const std::string emoji = "\xF0\x9F\x98\x80";
  ExpectRoundTrips(*db_,
                   {{"VARCHAR(4)", Text(emoji), Text(emoji)},
                    {"VARCHAR(1)", Text(emoji), Text(emoji)},
                    {"BLOB SUB_TYPE TEXT", Text(emoji + russian), Text(emoji + russian)}},
                   "E");
}

// A character that the connection's or the column's character set cannot hold fails the
// row with a message naming the parameter and the character: never a '?', never altered
// text.
TEST_F(FirebirdTest, CharactersACharacterSetCannotHoldFailTheRow) {
  exec(
      "CREATE TABLE T (U VARCHAR(10), W VARCHAR(10) CHARACTER SET WIN1251, "
      "BU BLOB SUB_TYPE TEXT, BW BLOB SUB_TYPE TEXT CHARACTER SET WIN1251)");
  auto win = open({{"codepage", "win1251"}});
  const std::string emoji = "\xF0\x9F\x98\x80";
  struct FailCase {
    Connection* db;
    const char* column;
    const char* message;  // a part of the error text
  };
  const FailCase cases[] = {
      // The connection cannot carry it: the driver refuses before the server sees it.
      {win.get(), "U", "Parameter 1 (VARCHAR(10)): character U+1F600"},
      {win.get(), "W", "cannot be stored in character set WIN1251"},
      {win.get(), "BU", "Parameter 1 (BLOB SUB_TYPE TEXT): character U+1F600"},
      {win.get(), "BW", "character U+1F600"},
      // The connection carries it, the column cannot hold it: the server refuses.
      {db_.get(), "W", "Cannot transliterate character between character sets"},
      {db_.get(), "BW", "Cannot transliterate character between character sets"},
  };
  for (const FailCase& c : cases) {
    const std::string sql = std::string("INSERT INTO T (") + c.column + ") VALUES (?)";
    try {
      exec(*c.db, sql, {Text("ok " + emoji)});
      ADD_FAILURE() << c.column << ": the insert was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.column << ": " << e.what();
    }
  }
  // Undefined in WIN1251 (0x98 has no character), so nothing may come out as '?'.
  EXPECT_THROW(exec(*win, "INSERT INTO T (U) VALUES (?)", {Text("\xE2\x82\xAC\xC2\x98")}),
               ConversionError);
  EXPECT_EQ(query("SELECT COUNT(*) FROM T"), (std::vector<Row>{{Int(0)}}));
}

TEST_F(FirebirdTest, NullRoundTripsInEveryType) {
  std::vector<TypeCase> cases;
  for (const char* type : {"SMALLINT", "INTEGER", "BIGINT", "NUMERIC(18,4)", "NUMERIC(4,2)",
                           "DOUBLE PRECISION", "FLOAT", "BOOLEAN", "DATE", "TIME", "TIMESTAMP",
                           "CHAR(3)", "VARCHAR(3)", "BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE BINARY"})
    cases.push_back({type, Null(), Null()});
  ExpectRoundTrips(*db_, cases);
}

// Text and binary blobs far larger than a segment, with every byte value and multi-byte
// characters crossing the segment boundaries.
TEST_F(FirebirdTest, TenMegabyteBlobsRoundTrip) {
  std::string binary(10 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  std::string text;
  text.reserve(binary.size());
  while (text.size() < 10 * 1024 * 1024) text += "строка z ";  // odd byte lengths
  const std::vector<TypeCase> cases = {
      {"BLOB SUB_TYPE BINARY", Bin(binary), Bin(binary)},
      {"BLOB SUB_TYPE TEXT", Text(text), Text(text)},
      {"BLOB SUB_TYPE TEXT CHARACTER SET WIN1251", Text(text), Text(text)},
  };
  ExpectRoundTrips(*db_, cases);
}

// A WIN1251 connection carries one byte per Cyrillic letter, yet the values, the statement
// texts (literals) and the column names the driver hands over are UTF-8 like any other.
TEST_F(FirebirdTest, CodepageSetsTheConnectionCharacterSet) {
  exec(
      "CREATE TABLE T (V VARCHAR(6) CHARACTER SET WIN1251, U VARCHAR(6), N VARCHAR(12) "
      "CHARACTER SET NONE)");
  auto win = open({{"codepage", "win1251"}});
  EXPECT_EQ(exec(*win, "INSERT INTO T VALUES (?, ?, ?)",
                 {Text("Привет"), Text("Привет"), Text("Привет")}),
            1);
  // A literal travels in the connection character set, so in a NONE column it would keep
  // WIN1251 bytes: N is left out.
  EXPECT_EQ(exec(*win, "INSERT INTO T (V, U) VALUES ('Ёлка', 'Ёлка')"), 1);
  const std::vector<Row> expected = {{Text("Привет"), Text("Привет"), Text("Привет")},
                                     {Text("Ёлка"), Text("Ёлка"), Null()}};
  EXPECT_EQ(query(*win, "SELECT V, U, N FROM T ORDER BY 1 DESC"), expected);
  EXPECT_EQ(query("SELECT V, U, N FROM T ORDER BY 1 DESC"), expected);
  // What the server holds, byte for byte: WIN1251 octets in V, the UTF-8 bytes in N.
  EXPECT_EQ(query("SELECT CAST(V AS VARCHAR(6) CHARACTER SET OCTETS), "
                  "CAST(N AS VARCHAR(12) CHARACTER SET OCTETS) FROM T WHERE U = 'Привет'"),
            (std::vector<Row>{{Bin("\xCF\xF0\xE8\xE2\xE5\xF2"), Bin("Привет")}}));
  EXPECT_EQ(query("SELECT CAST(V AS VARCHAR(6) CHARACTER SET OCTETS) FROM T WHERE U = 'Ёлка'"),
            (std::vector<Row>{{Bin("\xA8\xEB\xEA\xE0")}}));

  auto columns = win->createStatement();
  columns->prepare("SELECT V AS \"Имя\" FROM T");
  EXPECT_EQ(columns->columns()[0].name, "Имя");
  EXPECT_EQ(columns->columns()[0].size, 6);
  EXPECT_EQ(columns->columns()[0].dataSize, 6);
  // A statement text the connection cannot carry is refused before the server sees it.
  EXPECT_THROW(exec(*win, "INSERT INTO T (U) VALUES ('\xF0\x9F\x98\x80')"), Error);
}

// Every character set the driver converts agrees with the server on every character: a
// text goes in through a connection in that set and is read back through a UTF8 one.
TEST_F(FirebirdTest, ConnectionCharacterSetsAgreeWithTheServer) {
  exec("CREATE TABLE T (CS VARCHAR(20), V VARCHAR(200))");
  struct SetCase {
    const char* codepage;
    std::string text;  // characters the set holds
  };
  const SetCase cases[] = {
      {"WIN1251", "Съешь же ещё этих мягких французских булок ЁЂЃЄЅІЇЈЉЊЋЌЎЏ№€"},
      {"KOI8R", "Съешь же ещё этих мягких французских булок Ё═╬"},
      {"KOI8U", "Ґанок їжак є Ї Є Ґ"},
      {"DOS866", "Съешь же ещё этих мягких булок ░▒▓"},
      {"CYRL", "Съешь же ещё этих мягких булок"},
      {"ISO8859_5", "Съешь же ещё Ђ№"},
      {"WIN1250", "Příliš žluťoučký kůň úpěl ďábelské ódy"},
      {"WIN1252", "Déjà vu – naïve façade € œ ß"},
      {"ISO8859_1", "Déjà vu naïve façade ß ÿ"},
      {"ISO8859_2", "Zażółć gęślą jaźń"},
      {"WIN1253", "Καλημέρα κόσμε"},
      {"DOS850", "Déjà vu naïve façade ß"},
      {"SJIS_0208", "日本語のテキスト"},
      {"EUCJ_0208", "日本語のテキスト"},
      {"GB18030", "中文文本 😀"},
      {"BIG_5", "中文字"},
  };
  for (const SetCase& c : cases) {
    auto db = open({{"codepage", c.codepage}});
    exec(*db, "INSERT INTO T VALUES (?, ?)", {Text(c.codepage), Text(c.text)});
    EXPECT_EQ(query(*db, "SELECT V FROM T WHERE CS = ?", {Text(c.codepage)}),
              (std::vector<Row>{{Text(c.text)}}))
        << c.codepage;
    EXPECT_EQ(query("SELECT V FROM T WHERE CS = ?", {Text(c.codepage)}),
              (std::vector<Row>{{Text(c.text)}}))
        << c.codepage;
  }
}

TEST_F(FirebirdTest, UnknownCodepageFailsTheConnect) {
  try {
    open({{"codepage", "klingon"}});
    ADD_FAILURE() << "connected";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Unknown Firebird character set in the codepage property: klingon");
  }
}

TEST_F(FirebirdTest, ColumnsDescribeTypeSizeAndName) {
  exec(
      "CREATE TABLE T (I INTEGER NOT NULL, N NUMERIC(18,4), S VARCHAR(40), C CHAR(3), "
      "B BLOB SUB_TYPE TEXT, X BLOB SUB_TYPE BINARY, TS TIMESTAMP, F BOOLEAN)");
  auto st = db_->createStatement();
  st->prepare("SELECT I AS ALIAS_I, N, S, C, B, X, TS, F FROM T WHERE I = ? AND S = ?");
  const auto& c = st->columns();
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[0].name, "ALIAS_I");
  EXPECT_EQ(c[0].type, DataType::Integer);
  EXPECT_FALSE(c[0].nullable);
  EXPECT_EQ(c[1].type, DataType::Decimal);
  EXPECT_EQ(c[1].size, 4);
  EXPECT_EQ(c[1].precision, 18);
  EXPECT_TRUE(c[1].nullable);
  EXPECT_EQ(c[2].type, DataType::Text);
  EXPECT_EQ(c[2].size, 40);       // characters
  EXPECT_EQ(c[2].dataSize, 160);  // UTF8 bytes
  EXPECT_EQ(c[3].size, 3);
  EXPECT_EQ(c[4].type, DataType::Text);
  EXPECT_EQ(c[5].type, DataType::Binary);
  EXPECT_EQ(c[6].type, DataType::Timestamp);
  EXPECT_EQ(c[7].type, DataType::Boolean);
  ASSERT_EQ(st->params().size(), 2u);
  EXPECT_EQ(st->params()[0].type, DataType::Integer);
  EXPECT_EQ(st->params()[1].type, DataType::Text);
  EXPECT_EQ(st->params()[1].size, 40);
}

// More columns and placeholders than the first describe has room for.
TEST_F(FirebirdTest, WideStatementsAreDescribedInFull) {
  std::string sql = "SELECT ";
  std::vector<Value> params;
  Row expected;
  for (int i = 0; i < 40; ++i) {
    sql += (i ? ", " : "") + std::string("CAST(? AS INTEGER) + ") + std::to_string(i);
    params.push_back(Int(1000 * i));
    expected.push_back(Int(1000 * i + i));
  }
  sql += " FROM RDB$DATABASE";
  auto st = db_->createStatement();
  st->prepare(sql);
  EXPECT_EQ(st->columns().size(), 40u);
  EXPECT_EQ(st->params().size(), 40u);
  EXPECT_EQ(query(sql, params), (std::vector<Row>{expected}));
}

TEST_F(FirebirdTest, ExecuteProcedureResultsReadAsOneRow) {
  exec(
      "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER, C VARCHAR(5)) AS "
      "BEGIN B = A * 2; C = 'ok'; END");
  EXPECT_EQ(query("EXECUTE PROCEDURE P(?)", {Int(21)}), (std::vector<Row>{{Int(42), Text("ok")}}));
  exec("CREATE TABLE T (ID INTEGER, S VARCHAR(5))");
  EXPECT_EQ(query("INSERT INTO T VALUES (?, 'a') RETURNING ID, S", {Int(7)}),
            (std::vector<Row>{{Int(7), Text("a")}}));
  EXPECT_EQ(query("SELECT COUNT(*) FROM T"), (std::vector<Row>{{Int(1)}}));
}

}  // namespace
}  // namespace tarlic::test
