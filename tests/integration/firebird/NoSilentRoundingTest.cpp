// A value that its Firebird column cannot hold exactly is refused as a value of its row,
// never rounded or cut without a word: a double's shortest digits beyond a NUMERIC's
// scale, a fraction into an integer, digits a FLOAT or a DOUBLE PRECISION does not keep,
// text past VARCHAR(n) or CHAR(n) counted in characters, digits of a second finer than the
// server's 1/10000 s. A value that fits exactly lands as it is. The same table runs through
// the driver and, for the REALs a SQLite source holds, through a real move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirebirdFixture.h"
#include "ScriptRun.h"
#include "dataset/Errors.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {
namespace {

constexpr const char* kRefused = "<refused>";

struct Case {
  const char* column;  // the column's type
  Value sent;
  const char* lands;  // its text read back, or kRefused
};

std::vector<Case> Cases() {
  return {
      // scaled integers: a double is its shortest digits
      {"NUMERIC(10,2)", Dbl(1.995), kRefused},
      {"NUMERIC(10,2)", Dbl(2.675), kRefused},
      {"NUMERIC(10,2)", Dbl(0.1 + 0.2), kRefused},
      {"NUMERIC(10,2)", Dbl(0.1), "0.10"},
      {"NUMERIC(10,2)", Dbl(-12.5), "-12.50"},
      {"NUMERIC(10,2)", Dec("1.995"), kRefused},
      {"NUMERIC(10,2)", Text("2.675"), kRefused},
      {"NUMERIC(18,2)", Dbl(12345678901234.568), kRefused},
      {"NUMERIC(18,3)", Dbl(12345678901234.568), "12345678901234.568"},
      {"NUMERIC(18,2)", Dbl(1e17), kRefused},  // beyond 64 bits at scale 2
      // the storage decides the integer digits: the server keeps 123.45 in a NUMERIC(4,2)
      {"NUMERIC(4,2)", Dec("123.45"), "123.45"},
      {"NUMERIC(4,2)", Dec("327.68"), kRefused},
      // integers
      {"SMALLINT", Int(32767), "32767"},
      {"SMALLINT", Int(32768), kRefused},
      {"INTEGER", Int(2147483648LL), kRefused},
      {"INTEGER", Dbl(3.0), "3"},
      {"INTEGER", Dbl(2.5), kRefused},
      {"INTEGER", Dbl(-0.5), kRefused},
      {"INTEGER", Dec("2.50"), kRefused},
      {"INTEGER", Dec("2.00"), "2"},
      {"BIGINT", Dbl(1e19), kRefused},
      // binary floating point: a FLOAT holds a double whose digits its own digits are
      {"FLOAT", Dbl(1.5), "1.5"},
      {"FLOAT", Dbl(0.1), "0.10000000149011612"},
      {"FLOAT", Dbl(0.10000000149011612), "0.10000000149011612"},
      {"FLOAT", Dbl(0.1 + 0.2), kRefused},
      {"FLOAT", Dbl(16777217.0), kRefused},
      {"FLOAT", Dbl(1e39), kRefused},
      {"FLOAT", Int(16777217), kRefused},
      {"DOUBLE PRECISION", Dec("12345678901234.568"), "12345678901234.568"},
      {"DOUBLE PRECISION", Dec("0.12345678901234567"), kRefused},
      {"DOUBLE PRECISION", Int(9007199254740993LL), kRefused},
      // text, counted in characters
      {"VARCHAR(3)", Text("abc"), "abc"},
      {"VARCHAR(3)", Text("жжж"), "жжж"},
      {"VARCHAR(3)", Text("жжжж"), kRefused},
      {"VARCHAR(3)", Text("abcd"), kRefused},
      {"VARCHAR(3)", Text("ab  "), kRefused},
      {"VARCHAR(3) CHARACTER SET WIN1251", Text("жжж"), "жжж"},
      {"VARCHAR(3) CHARACTER SET WIN1251", Text("жжжж"), kRefused},
      {"VARCHAR(3) CHARACTER SET WIN1251", Text("жж  "), kRefused},
      {"VARCHAR(3) CHARACTER SET UTF8", Text("жж  "), kRefused},
      {"CHAR(3)", Text("ab"), "ab "},
      {"CHAR(3)", Text("abc "), kRefused},
      // digits of a second: the server keeps 1/10000 s
      {"TIMESTAMP", Stamp(2024, 1, 2, 3, 4, 5, 123456), kRefused},
      {"TIMESTAMP", Stamp(2024, 1, 2, 3, 4, 5, 1), kRefused},
      {"TIMESTAMP", Stamp(2024, 1, 2, 3, 4, 5, 123400), "2024-01-02 03:04:05.123400"},
      {"TIME", Clock(12, 0, 0, 123456), kRefused},
      {"TIME", Clock(12, 0, 0, 999900), "12:00:00.999900"},
  };
}

std::string Describe(const Case& c) {
  return std::string(c.column) + " <- " + DataTypeName(c.sent.type()) + " " + c.sent.asText();
}

// Through a UTF8 connection and a WIN1251 one: text is counted in characters whichever
// character set the placeholder is described in.
TEST_F(FirebirdTest, AValueItsColumnCannotHoldIsRefused) {
  const std::vector<Case> cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i)
    exec("CREATE TABLE T" + std::to_string(i) + " (ID INTEGER, AMOUNT " + cases[i].column + ")");
  auto win = open({{"codepage", "win1251"}});
  for (Connection* db : {db_.get(), win.get()}) {
    SCOPED_TRACE(db == win.get() ? "WIN1251" : "UTF8");
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(Describe(c));
      const std::string table = "T" + std::to_string(i);
      exec(*db, "DELETE FROM " + table);
      std::string failure;
      try {
        exec(*db, "INSERT INTO " + table + " (ID, AMOUNT) VALUES (?, ?)", {Int(1), c.sent});
      } catch (const ConversionError& e) {
        failure = e.what();
      } catch (const DatabaseError& e) {
        failure = e.what();
        EXPECT_EQ(e.scope(), FailureScope::Row) << failure;
      }
      const std::vector<Row> rows = query(*db, "SELECT AMOUNT FROM " + table);
      if (std::string(c.lands) == kRefused) {
        EXPECT_FALSE(failure.empty()) << "landed as " << (rows.empty() ? "" : rows[0][0].asText());
        EXPECT_TRUE(rows.empty());
      } else {
        EXPECT_EQ(failure, "");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].asText(), c.lands);
      }
    }
  }
}

// The REALs of a SQLite source, moved by the executable: each refused value is a problem
// row, the others land exactly, and the run ends with exit code 2.
TEST_F(FirebirdTest, RealsFromSqliteLandExactlyOrAreProblemRows) {
  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = dir_.File("src.db");
  params.properties = {{"create", "true"}};
  {
    auto sqlite = driver::OpenSqliteConnection(params);
    ExecSql(*sqlite, "create table S (ID integer primary key, N real, R real, I real)", {});
    for (const Row& row : std::vector<Row>{{Int(1), Dbl(0.1), Dbl(1.5), Dbl(3)},
                                           {Int(2), Dbl(1.995), Dbl(1), Dbl(1)},
                                           {Int(3), Dbl(2.675), Dbl(1), Dbl(1)},
                                           {Int(4), Dbl(1), Dbl(0.1 + 0.2), Dbl(1)},
                                           {Int(5), Dbl(1), Dbl(1), Dbl(2.5)},
                                           {Int(6), Dbl(-12.5), Dbl(0.25), Dbl(-7)}})
      ExecSql(*sqlite, "insert into S values (?, ?, ?, ?)", row);
  }
  exec("CREATE TABLE DST (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(10,2), R FLOAT, I INTEGER)");
  db_.reset();  // the move opens the file itself
  const RunResult run = RunScriptIn(TARLIC_BINARY, dir_,
                                    "Connect1 \"zdbc:sqlite-3:///" + params.database +
                                        "\";\nConnect2 \"zdbc:firebird-3.0:///" + path_ +
                                        "?UID=SYSDBA;PWD=masterkey\";\n"
                                        "Select1 \"select * from S order by ID\";\n"
                                        "BatchMove1 DST \"\" batAppend off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.log.find("AppendCount  : 2"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("ProblemCount : 4"), std::string::npos) << run.log;
  for (const char* message : {"Decimal value 1.995 cannot be stored with 2 decimal places",
                              "Decimal value 2.675 cannot be stored with 2 decimal places",
                              "value 0.30000000000000004 has more digits than FLOAT keeps",
                              "value 2.5 has a fraction, which an integer column does not keep"})
    EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n" << run.log;
  db_ = open();
  std::vector<std::vector<std::string>> table;
  for (const Row& row : query("SELECT ID, N, R, I FROM DST ORDER BY ID")) {
    auto& out = table.emplace_back();
    for (const Value& v : row) out.push_back(v.asText());
  }
  EXPECT_EQ(table, (std::vector<std::vector<std::string>>{{"1", "0.10", "1.5", "3"},
                                                          {"6", "-12.50", "0.25", "-7"}}));
}

}  // namespace
}  // namespace tarlic::test
