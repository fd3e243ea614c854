// A value that its PostgreSQL column cannot hold exactly is refused as a value of its row,
// never rounded or cut by the server without a word: a double's shortest digits beyond a
// numeric's scale, a fraction into an integer, digits a real or a double precision does not
// keep, text past varchar(n) or char(n) (the server cuts blanks silently), digits of a
// second beyond timestamp(p) or time(p). A value that fits exactly lands as it is. The
// same table of cases runs through the driver and, for the REALs a SQLite source holds,
// through a real move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostgresFixture.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "Values.h"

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
      // numeric: a double is its shortest digits
      {"numeric(10,2)", Dbl(1.995), kRefused},
      {"numeric(10,2)", Dbl(2.675), kRefused},
      {"numeric(10,2)", Dbl(0.1 + 0.2), kRefused},
      {"numeric(10,2)", Dbl(0.1), "0.10"},
      {"numeric(10,2)", Dbl(-12.5), "-12.50"},
      {"numeric(10,2)", Dbl(12345678.99), "12345678.99"},
      {"numeric(10,2)", Dbl(123456789.5), kRefused},  // more integer digits than 10 - 2
      {"numeric(10,2)", Dec("1.995"), kRefused},
      {"numeric(10,2)", Dec("99999999.99"), "99999999.99"},
      {"numeric(10,2)", Dec("100000000.00"), kRefused},
      {"numeric(10,2)", Text("2.675"), kRefused},
      {"numeric(10,0)", Dbl(2.5), kRefused},
      {"numeric", Dbl(1.995), "1.995"},
      // integers
      {"smallint", Int(32767), "32767"},
      {"smallint", Int(32768), kRefused},
      {"smallint", Int(-32769), kRefused},
      {"integer", Int(2147483648LL), kRefused},
      {"integer", Dbl(3.0), "3"},
      {"integer", Dbl(2.5), kRefused},
      {"integer", Dec("2.50"), kRefused},
      {"integer", Dec("2.00"), "2"},
      {"bigint", Dbl(0.5), kRefused},
      {"bigint", Dbl(1e19), kRefused},
      // binary floating point: a real holds a double whose digits its own digits are
      {"real", Dbl(0.1), "0.1"},
      {"real", Dbl(1.5), "1.5"},
      {"real", Dbl(0.1 + 0.2), kRefused},
      {"real", Dbl(16777217.0), kRefused},
      {"real", Dbl(1e39), kRefused},
      {"real", Int(16777217), kRefused},
      {"real", Dec("0.1"), "0.1"},
      {"double precision", Dec("12345678901234.568"), "12345678901234.568"},
      {"double precision", Dec("0.12345678901234567"), kRefused},
      {"double precision", Int(9007199254740993LL), kRefused},
      {"double precision", Int(9007199254740992LL), "9007199254740992"},
      // text: the server refuses a longer text, but cuts blanks past the length
      {"varchar(3)", Text("abc"), "abc"},
      {"varchar(3)", Text("жжж"), "жжж"},
      {"varchar(3)", Text("abcd"), kRefused},
      {"varchar(3)", Text("ab  "), kRefused},
      {"char(3)", Text("ab"), "ab "},
      {"char(3)", Text("abc "), kRefused},
      {"text", Text("abc "), "abc "},
      // digits of a second
      {"timestamp(0)", Stamp(2024, 1, 2, 3, 4, 5, 500000), kRefused},
      {"timestamp(0)", Stamp(2024, 1, 2, 3, 4, 5), "2024-01-02 03:04:05"},
      {"timestamp(3)", Stamp(2024, 1, 2, 3, 4, 5, 123400), kRefused},
      {"timestamp(3)", Stamp(2024, 1, 2, 3, 4, 5, 123000), "2024-01-02 03:04:05.123000"},
      {"timestamp", Stamp(2024, 1, 2, 3, 4, 5, 123456), "2024-01-02 03:04:05.123456"},
      {"timestamptz(0)", Stamp(2024, 1, 2, 3, 4, 5, 1), kRefused},
      {"time(2)", Clock(12, 0, 0, 123000), kRefused},
      {"time(2)", Clock(12, 0, 0, 120000), "12:00:00.120000"},
  };
}

std::string Describe(const Case& c) {
  return std::string(c.column) + " <- " + DataTypeName(c.sent.type()) + " " + c.sent.asText();
}

class PostgresNoSilentRounding : public PostgresFixture {};

TEST_F(PostgresNoSilentRounding, AValueItsColumnCannotHoldIsRefusedNamingTheColumn) {
  Exec("set time zone 'UTC'");
  const std::vector<Case> cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Describe(c));
    const std::string table = "t" + std::to_string(i);
    Exec("create table " + table + " (id integer, amount " + std::string(c.column) + ")");
    // With the columns named, and by their places in the table.
    for (const char* columns : {" (id, amount)", ""}) {
      SCOPED_TRACE(columns);
      Exec("delete from " + table);
      auto insert = conn_->createStatement();
      insert->prepare("insert into " + table + columns + " values (?, ?)");
      const Value row[] = {Int(1), c.sent};
      std::string failure;
      try {
        insert->execute(row);
      } catch (const ConversionError& e) {
        failure = e.what();
        // The column, not the placeholder's number.
        EXPECT_TRUE(Contains(failure, "column amount: ")) << failure;
      } catch (const DatabaseError& e) {
        failure = e.what();
        EXPECT_EQ(e.scope(), FailureScope::Row) << failure;
      }
      const auto rows = Rows("select amount from " + table);
      if (std::string(c.lands) == kRefused) {
        EXPECT_FALSE(failure.empty()) << "landed as " << (rows.empty() ? "" : rows[0][0]);
        EXPECT_TRUE(rows.empty());
      } else {
        EXPECT_EQ(failure, "");
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{c.lands}}));
      }
    }
  }
  // A text the driver cannot place leaves the server alone to decide, and the message
  // names the placeholder.
  auto insert = conn_->createStatement();
  insert->prepare("insert into t0 (id, amount) select ?, ?");
  const Value row[] = {Int(1), Text("x")};
  try {
    insert->execute(row);
    ADD_FAILURE() << "accepted";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.scope(), FailureScope::Row) << e.what();
  } catch (const ConversionError& e) {
    EXPECT_TRUE(Contains(e.what(), "parameter 2: ")) << e.what();
  }
}

// The REALs of a SQLite source, moved by the executable: each refused value is a problem
// row naming its column, the others land exactly, and the run ends with exit code 2.
TEST_F(PostgresNoSilentRounding, RealsFromSqliteLandExactlyOrAreProblemRows) {
  ScratchDir dir;
  const std::string source = dir.File("src.db");
  {
    auto sqlite = CreateSqlite(source);
    auto create = sqlite->createStatement();
    create->prepare("create table S (ID integer primary key, N real, R real, I real)");
    create->execute({});
    auto insert = sqlite->createStatement();
    insert->prepare("insert into S values (?, ?, ?, ?)");
    for (const Row& row : std::vector<Row>{{Int(1), Dbl(0.1), Dbl(0.1), Dbl(3)},
                                           {Int(2), Dbl(1.995), Dbl(1), Dbl(1)},
                                           {Int(3), Dbl(2.675), Dbl(1), Dbl(1)},
                                           {Int(4), Dbl(1), Dbl(0.1 + 0.2), Dbl(1)},
                                           {Int(5), Dbl(1), Dbl(1), Dbl(2.5)},
                                           {Int(6), Dbl(-12.5), Dbl(1.5), Dbl(-7)}})
      insert->execute(row);
  }
  Exec("create table dst (id integer primary key, n numeric(10,2), r real, i integer)");
  const RunResult run = RunScriptIn(TARLIC_BINARY, dir,
                                    ConnectsFrom(source) +
                                        "Select1 \"select * from S order by ID\";\n"
                                        "BatchMove1 dst \"\" batAppend off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_TRUE(Contains(run.log, "AppendCount  : 2")) << run.log;
  EXPECT_TRUE(Contains(run.log, "ProblemCount : 4")) << run.log;
  for (const char* message :
       {"column n: Decimal value 1.995 cannot be stored with 2 decimal places",
        "column n: Decimal value 2.675 cannot be stored with 2 decimal places",
        "column r: value 0.30000000000000004 has more digits than real keeps",
        "column i: value 2.5 has a fraction, which integer does not keep"})
    EXPECT_TRUE(Contains(run.log, message)) << message << "\n" << run.log;
  EXPECT_EQ(Rows("select id, n, r, i from dst order by id"),
            (std::vector<std::vector<std::string>>{{"1", "0.10", "0.1", "3"},
                                                   {"6", "-12.50", "1.5", "-7"}}));
}

}  // namespace
}  // namespace tarlic::test
