// A value bound for a table column is converted to what the column declares, refused with
// a message naming the column when it cannot be, and a stored value that does not read as
// its column's type comes back as it is stored rather than changed.
#include <cmath>

#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

struct IntoColumn {
  const char* declared;
  Value given;
  Value expected;  // read back through the column
};

TEST_F(SqliteTest, ValuesAreConvertedToTheDeclaredColumnType) {
  const IntoColumn cases[] = {
      {"NUMERIC(18,4)", Text("12.5"), Dec("12.5000")},
      {"NUMERIC(18,4)", Int(3), Dec("3.0000")},
      {"NUMERIC(18,4)", Dbl(0.25), Dec("0.2500")},
      {"DECIMAL(38,2)", Text("123456789012345678901234567890123456.78"),
       Dec("123456789012345678901234567890123456.78")},
      {"INTEGER", Text("42"), Int(42)},
      {"INTEGER", Dec("7.000"), Int(7)},
      {"BOOLEAN", Int(1), Bool(true)},
      {"BOOLEAN", Text("false"), Bool(false)},
      {"DOUBLE", Dec("1.25"), Dbl(1.25)},
      {"DATE", Text("2024-01-02"), Day(2024, 1, 2)},
      {"DATE", Stamp(2024, 1, 2, 0, 0, 0), Day(2024, 1, 2)},
      {"TIME", Text("10:11:12.5"), Clock(10, 11, 12, 500000)},
      {"TIMESTAMP", Day(1700, 5, 6), Stamp(1700, 5, 6, 0, 0, 0)},
      {"DATETIME", Text("2024-01-02T03:04:05.000006"), Stamp(2024, 1, 2, 3, 4, 5, 6)},
      // Text columns keep the exact text of numbers and dates.
      {"VARCHAR(20)", Dec("12.50"), Text("12.50")},
      {"VARCHAR(20)", Int(-5), Text("-5")},
      {"VARCHAR(20)", Dbl(0.1), Text("0.1")},
      {"VARCHAR(30)", Stamp(2024, 1, 2, 3, 4, 5, 6), Text("2024-01-02 03:04:05.000006")},
      {"BLOB", Text("abc"), Bin("abc")},
  };
  int n = 0;
  for (const IntoColumn& c : cases) {
    std::string table = "t" + std::to_string(++n);
    exec("CREATE TABLE " + table + " (v " + c.declared + ")");
    auto insert = db->createStatement();
    insert->prepare("INSERT INTO " + table + " (v) VALUES (?)");
    ASSERT_EQ(insert->params().size(), 1u);
    EXPECT_EQ(insert->params()[0].name, "v");
    EXPECT_EQ(insert->execute(Row{c.given}), 1) << c.declared;
    ExpectSameValue(scalar("SELECT v FROM " + table), c.expected,
                    std::string(c.declared) + " given " + Describe(c.given));
  }
}

struct Misfit {
  const char* declared;
  Value given;
};

TEST_F(SqliteTest, AValueThatDoesNotFitItsColumnIsRefusedNamingTheColumn) {
  const Misfit cases[] = {
      {"NUMERIC(18,4)", Text("abc")},
      {"NUMERIC(18,4)", Text("12.5.1")},
      {"INTEGER", Dec("1.5")},
      {"INTEGER", Text("12abc")},
      {"BOOLEAN", Text("maybe")},
      {"DATE", Text("2024-13-01")},
      {"DATE", Stamp(2024, 1, 2, 3, 4, 5)},  // the time of day would be lost
      {"TIME", Text("25:00:00")},
      {"TIMESTAMP", Text("yesterday")},
      {"DOUBLE", Dbl(std::nan(""))},  // SQLite would store NULL
  };
  int n = 0;
  for (const Misfit& c : cases) {
    std::string table = "t" + std::to_string(++n);
    exec("CREATE TABLE " + table + " (id INTEGER, price " + c.declared + ")");
    auto insert = db->createStatement();
    insert->prepare("insert into " + table + "\r\n(id,price)\r\nvalues\r\n(?,?)");
    try {
      insert->execute(Row{Int(1), c.given});
      ADD_FAILURE() << c.declared << " took " << Describe(c.given);
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find("price"), std::string::npos) << e.what();
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM " + table).asInt(), 0) << c.declared;
  }
}

// The statements the mover builds: a key is matched through its column's type, so a date
// key given as a timestamp, or a long decimal key given with another scale, still finds
// its row.
TEST_F(SqliteTest, KeysInUpdateAndDeleteAreMatchedThroughTheColumnType) {
  exec("CREATE TABLE T (ID NUMERIC(18,4), DAY DATE, NAME VARCHAR(10))");
  auto insert = db->createStatement();
  insert->prepare("insert into T\r\n(ID,DAY,NAME)\r\nvalues\r\n(?,?,?)");
  insert->execute(Row{Dec("12345678901234.5678"), Day(2024, 1, 2), Text("a")});
  insert->execute(Row{Dec("2.5"), Day(2024, 1, 3), Text("b")});

  auto update = db->createStatement();
  update->prepare("update T set\r\nNAME = ?\r\nwhere (ID = ?) and (DAY = ?)");
  EXPECT_EQ(
      update->execute(Row{Text("A"), Dec("12345678901234.567800"), Stamp(2024, 1, 2, 0, 0, 0)}), 1);
  EXPECT_EQ(update->execute(Row{Text("B"), Text("2.50"), Text("2024-01-03")}), 1);
  ExpectSameValue(scalar("SELECT group_concat(NAME, ',') FROM (SELECT NAME FROM T ORDER BY ID)"),
                  Text("B,A"), "names after update");

  auto remove = db->createStatement();
  remove->prepare("delete from T\r\nwhere (ID = ?) and (DAY = ?)");
  EXPECT_EQ(remove->execute(Row{Dec("12345678901234.56780"), Stamp(2024, 1, 2, 0, 0, 0)}), 1);
  EXPECT_EQ(remove->execute(Row{Dec("2.5"), Day(2024, 1, 4)}), 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM T").asInt(), 1);
}

struct Stored {
  const char* declared;
  const char* literal;  // written by another program
  Value expected;
};

TEST_F(SqliteTest, StoredValuesThatDoNotReadAsTheColumnTypeComeBackAsStored) {
  const Stored cases[] = {
      {"NUMERIC(18,4)", "'n/a'", Text("n/a")},
      {"INTEGER", "1.5", Dbl(1.5)},
      {"INTEGER", "'abc'", Text("abc")},
      {"BOOLEAN", "2", Int(2)},
      {"DATE", "'2024-01-02 10:00:00'", Stamp(2024, 1, 2, 10, 0, 0)},
      {"DATE", "'02.01.2024'", Text("02.01.2024")},
      {"DATE", "2460000.5", Dbl(2460000.5)},  // a Julian day number stays a number
      {"TIMESTAMP", "'2024-01-02 10:00:00+02:00'", Text("2024-01-02 10:00:00+02:00")},
      {"TIME", "'10:00:00.1234567'", Text("10:00:00.1234567")},
      {"DOUBLE", "'x'", Text("x")},
      {"VARCHAR(5)", "x'00ff'", Bin(std::string("\0\xff", 2))},
      // An unknown declared type reads each value by its storage class.
      {"JSON", "'{\"a\":1}'", Text("{\"a\":1}")},
      {"JSON", "12", Int(12)},
  };
  int n = 0;
  for (const Stored& c : cases) {
    std::string table = "t" + std::to_string(++n);
    exec("CREATE TABLE " + table + " (v " + c.declared + ")");
    exec("INSERT INTO " + table + " VALUES (" + c.literal + ")");
    ExpectSameValue(scalar("SELECT v FROM " + table), c.expected,
                    std::string(c.declared) + " holding " + c.literal);
  }
}

// A REAL in a decimal column reads as the shortest decimal that reads back as the same
// double, at the column's scale, when that decimal has no more places than the scale;
// otherwise it stays the double it is, and the destination rounds it as any double.
TEST_F(SqliteTest, ARealInADecimalColumnKeepsEveryDigit) {
  const Stored cases[] = {
      {"NUMERIC(18,4)", "12345678901234.5", Dec("12345678901234.5000")},
      {"NUMERIC(18,4)", "12345678901234.5678", Dec("12345678901234.5680")},
      {"NUMERIC(18,4)", "0.1", Dec("0.1000")},
      {"NUMERIC(18,4)", "0.1e0 + 0.2e0", Dbl(0.1 + 0.2)},
      {"NUMERIC(10,2)", "2.675", Dbl(2.675)},
      {"NUMERIC(18,4)", "1e-7", Dbl(1e-7)},
      {"NUMERIC(18,10)", "1e-7", Dec("0.0000001000")},
      {"NUMERIC(38,0)", "1.5e20", Dec("150000000000000000000")},
      {"NUMERIC(38,5)", "-123456789012.34567", Dec("-123456789012.34567")},
      {"NUMERIC(18,4)", "1e300", Dbl(1e300)},
  };
  int n = 0;
  for (const Stored& c : cases) {
    std::string table = "r" + std::to_string(++n);
    exec("CREATE TABLE " + table + " (v " + c.declared + ")");
    exec("INSERT INTO " + table + " VALUES (" + c.literal + ")");
    ASSERT_EQ(scalar("SELECT typeof(v) FROM " + table).asText(), "real") << c.literal;
    ExpectSameValue(scalar("SELECT v FROM " + table), c.expected,
                    std::string(c.declared) + " holding " + c.literal);
  }
}

}  // namespace
}  // namespace tarlic::test
