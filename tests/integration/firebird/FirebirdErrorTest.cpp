// Failures carry the server's whole text, a value that does not fit names its placeholder,
// and a failed statement leaves nothing behind.
#include "FirebirdFixture.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

::testing::AssertionResult Contains(std::string_view text, std::string_view part) {
  // A failed check prints both strings, so the test log shows the whole server message and not
  // just a false result.
  if (text.find(part) != std::string_view::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" does not contain \"" << part << "\"";
}

TEST_F(FirebirdTest, MissingDatabaseFileIsReportedWithoutThePassword) {
  // The name lies in the test's own folder and nothing creates it. The parameters leave out the
  // "create" property that the fixture's SetUp passes, so the open has to fail.
  const std::string missing = dir_.File("missing.fdb");
  ConnectParams params;
  params.protocol = "firebird-3.0";
  params.database = missing;
  params.user = "SYSDBA";
  params.password = "S3cretPw";
  try {
    driver::OpenFirebirdConnection(params);
    FAIL() << "opened a missing database";
  } catch (const DatabaseError& e) {
    const std::string message = e.what();
    EXPECT_TRUE(Contains(message, missing));
    EXPECT_TRUE(Contains(message, "\n"));  // every line of the status vector
    EXPECT_FALSE(Contains(message, "S3cretPw"));
    EXPECT_NE(e.code(), 0);
  }
  // A refused open must not leave a new database file behind either.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FirebirdTest, CreateOpensAnExistingDatabaseAgain) {
  exec("CREATE TABLE T (ID INTEGER)");
  exec("INSERT INTO T VALUES (1)");
  // The fixture's db_ is still attached here. With "create" set on a file that exists, the open
  // must attach to it: a database made anew would have no table T, and the query below would fail.
  auto again = open({{"create", "true"}});
  EXPECT_EQ(query(*again, "SELECT ID FROM T"), (std::vector<Row>{{Int(1)}}));
  EXPECT_EQ(again->protocol(), "firebird-3.0");
}

TEST_F(FirebirdTest, RejectedStatementCarriesTheServerText) {
  auto st = db_->createStatement();
  try {
    st->prepare("SELECT * FROM NO_SUCH_TABLE");
    FAIL() << "prepared a query on a missing table";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(Contains(e.what(), "Table unknown"));
    EXPECT_TRUE(Contains(e.what(), "NO_SUCH_TABLE"));
    EXPECT_EQ(e.sqlState(), "42S02");
    EXPECT_EQ(e.code(), -204);
  }
  // The failed prepare must leave no statement that could run, so execute throws too.
  EXPECT_THROW(st->execute({}), Error);  // not prepared
}

TEST_F(FirebirdTest, ServerErrorOnExecuteRollsBackAndLeavesTheStatementUsable) {
  exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, B BLOB SUB_TYPE TEXT)");
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO T VALUES (?, ?)");
  const Value first[] = {Int(1), Text("a")};
  EXPECT_EQ(insert->execute(first), 1);
  try {
    // The same values again repeat key 1, so the server refuses the row, not the parameter
    // conversion.
    insert->execute(first);
    FAIL() << "duplicate key accepted";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(Contains(e.what(), "violation of PRIMARY or UNIQUE KEY"));
    EXPECT_EQ(e.sqlState(), "23000");
  }
  const Value second[] = {Int(2), Text("b")};
  // No second prepare: the statement must survive its own failed execute.
  EXPECT_EQ(insert->execute(second), 1);
  EXPECT_EQ(query("SELECT ID, B FROM T ORDER BY ID"),
            (std::vector<Row>{{Int(1), Text("a")}, {Int(2), Text("b")}}));
}

// Values that cannot be stored as the placeholder's type raise before anything reaches the
// server, naming the placeholder by position.
TEST_F(FirebirdTest, ValueThatDoesNotFitNamesItsParameter) {
  exec(
      "CREATE TABLE T (I SMALLINT, N NUMERIC(18,4), M NUMERIC(4,2), S VARCHAR(3), "
      "D DATE, L BIGINT)");
  // Several values sit just past a limit. SMALLINT ends at 32767 and -32768. NUMERIC(18,4) is held
  // as a 64-bit integer scaled by 10000, so 1000000000000000 becomes 10^19, above about 9.22 *
  // 10^18. NUMERIC(4,2) is held in 16 bits scaled by 100, so 327.68 becomes 32768, one too many.
  // Text is measured in characters, not bytes: four Cyrillic letters count as 4.
  struct Case {
    int position;  // 1-based: I, N, M, S, D, L
    Value value;
    const char* says;
  } cases[] = {
      {1, Int(32768), "SMALLINT"},
      {1, Int(-32769), "does not fit"},
      {1, Dec("1.5"), "without losing digits"},
      {1, Text("abc"), "SMALLINT"},
      {2, Dec("1.23456"), "NUMERIC(18,4)"},
      {2, Dec("1000000000000000"), "does not fit"},
      {3, Dec("327.68"), "NUMERIC(4,2)"},  // the server itself takes up to 327.67
      {3, Dbl(1e300), "Parameter 3"},
      {4, Text("abcd"), "VARCHAR(3)"},
      {4, Text("жжжж"), "4 characters does not fit 3"},
      {5, Stamp(2024, 1, 1, 10, 0, 0, 0), "DATE"},
      {5, Day(10000, 1, 1), "outside"},
      {6, Dbl(1e19), "BIGINT"},
  };
  auto insert = db_->createStatement();
  insert->prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)");
  for (const Case& c : cases) {
    std::vector<Value> row(6);
    // Only the slot under test is filled and the others stay default-constructed, so the error has
    // to name this position: 4 sets row[3].
    row[c.position - 1] = c.value;
    try {
      insert->execute(row);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.value) << " for parameter "
                    << c.position;
    } catch (const ConversionError& e) {
      // The opening bracket after the number makes the whole position match, not just its first
      // digit.
      EXPECT_TRUE(Contains(e.what(), "Parameter " + std::to_string(c.position) + " ("));
      EXPECT_TRUE(Contains(e.what(), c.says));
    }
  }
  // None of the refused rows may have reached the table.
  EXPECT_EQ(query("SELECT COUNT(*) FROM T"), (std::vector<Row>{{Int(0)}}));
  // Values that fit exactly still go in after the failures.
  const std::vector<Value> fits = {Int(-32768), Dec("1.2300"), Dec("-99.99"),
                                   Text("жжж"), Day(1, 1, 1),  Int(INT64_MIN)};
  EXPECT_EQ(insert->execute(fits), 1);
}

TEST_F(FirebirdTest, ArrayColumnsAreDescribedButNotSilentlyRead) {
  exec("CREATE TABLE T (ID INTEGER, A INTEGER[3])");
  // A is left out of the insert, so its value is null.
  exec("INSERT INTO T (ID) VALUES (1)");
  auto st = db_->createStatement();
  st->prepare("SELECT ID, A FROM T");
  // The column types are known after prepare, before any execute.
  EXPECT_EQ(st->columns()[1].type, DataType::Unknown);
  st->execute({});
  Row row(2);
  EXPECT_TRUE(st->fetch(row));  // a null array reads as null
  EXPECT_TRUE(row[1].isNull());
}

}  // namespace
}  // namespace tarlic::test
