// Moves through the real executable with PostgreSQL at either end: SQLite -> PostgreSQL
// with a row PostgreSQL refuses, in the script's own transaction and in the mover's
// CommitCount transactions (the rows before and after the refused one land), and
// PostgreSQL -> Firebird with every common type arriving unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostgresFixture.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "Values.h"
#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The rows every move here carries: the last column of row 3 is refused by the
// destination's CHECK where the test puts one.
std::vector<Row> SourceRows() {
  // The length is given because the first byte is zero: built from the literal alone, the string
  // would end there and be empty.
  const std::string bytes("\x00\x01\xfe\xff", 4);
  // Values that a careless conversion would change: 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, and row 2 has empty strings where row 4 has NULLs. Row 3 carries the negative
  // amount that a CHECK can refuse.
  return {
      {Int(1), Int(9007199254740993), Text("Grüße, 世界"), Dec("12345678901234.5678"), Dbl(0.1),
       Day(2024, 2, 29), Clock(23, 59, 58, 999900), Stamp(1899, 12, 31, 0, 0, 0, 100),
       Text("a long text"), Bin(bytes), Bool(true)},
      {Int(2), Int(-1), Text(""), Dec("0.0001"), Dbl(-1.5e300), Day(1, 1, 1), Clock(0, 0, 0),
       Stamp(9999, 12, 31, 23, 59, 59, 999900), Text(""), Bin(""), Bool(false)},
      {Int(3), Int(3), Text("refused"), Dec("-1.0000"), Dbl(3), Day(2000, 1, 1), Clock(12, 0, 0),
       Stamp(2000, 1, 1, 0, 0, 0), Null(), Null(), Null()},
      {Int(4), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()},
  };
}

// NULL becomes "<null>", so a NULL that arrives as an empty string, or the reverse, shows up as a
// difference.
Table TextOf(const std::vector<Row>& rows) {
  Table table;
  for (const Row& row : rows) {
    auto& out = table.emplace_back();
    for (const Value& v : row) out.push_back(v.isNull() ? "<null>" : v.asText());
  }
  return table;
}

// The insert names no columns, so the table must declare its eleven columns in the order of
// SourceRows. One prepared statement is executed once per row.
void Insert(driver::Connection& conn, const std::string& table, const std::vector<Row>& rows) {
  auto insert = conn.createStatement();
  insert->prepare("insert into " + table + " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Row& row : rows) insert->execute(row);
}

// Each fetch is given the same `row` buffer, so its values are assigned to a row of their own
// before the next fetch. The query needs an "order by", as callers compare the rows by position.
Table Select(driver::Connection& conn, const std::string& sql) {
  auto select = conn.createStatement();
  select->prepare(sql);
  select->execute({});
  std::vector<Value> row(select->columns().size());
  std::vector<Row> rows;
  while (select->fetch(row)) {
    Row& copy = rows.emplace_back(row.size());
    for (size_t i = 0; i < row.size(); ++i) copy[i].assign(row[i]);
  }
  return TextOf(rows);
}

// Serves as destination in one test and source in the other, so it holds no CHECK: as a source it
// must accept the negative amount of row 3.
constexpr const char* kPgColumns =
    "(id integer primary key, big bigint, name varchar(40), amount numeric(18,4), "
    "ratio double precision, born date, clock time, stamp timestamp, notes text, payload "
    "bytea, flag boolean)";

// The fixture's connection prepares and inspects the tables, while the moves run in the executable
// on connections of its own. It therefore sees only what has been committed here, and the tests
// see only what it committed.
class PostgresMove : public PostgresFixture {
 protected:
  RunResult Run(const std::string& script) { return RunScriptIn(TARLIC_BINARY, dir_, script); }
  // The URL of the test's PostgreSQL database, as a script writes it.
  std::string PgUrl() const { return db_->Url(); }

  ScratchDir dir_;
};

TEST_F(PostgresMove, SqliteToPostgresLandsEveryRowButTheRefusedOne) {
  {
    // The block closes the SQLite connection before the executable opens the same file.
    driver::ConnectParams params;
    params.protocol = "sqlite-3";
    params.database = dir_.File("src.db");
    params.properties = {{"create", "true"}};
    auto sqlite = driver::OpenSqliteConnection(params);
    auto create = sqlite->createStatement();
    create->prepare(
        "create table SRC (ID integer primary key, BIG bigint, NAME varchar(40), AMOUNT "
        "numeric(18,4), RATIO double, BORN date, CLOCK time, STAMP timestamp, NOTES text, "
        "PAYLOAD blob, FLAG boolean)");
    create->execute({});
    Insert(*sqlite, "SRC", SourceRows());
  }
  Exec(std::string("create table dst ") + kPgColumns);
  // Of the amounts, only -1.0000 in row 3 breaks this. The NULL in row 4 passes, because a CHECK
  // refuses a row only when its condition is false.
  Exec("alter table dst add check (amount >= 0)");
  std::vector<Row> expected = SourceRows();
  // Index 2 is the row with ID 3; rows 1, 2 and 4 remain.
  expected.erase(expected.begin() + 2);

  const std::string connects =
      "Connect1 \"zdbc:sqlite-3:///" + dir_.File("src.db") + "\";\nConnect2 \"" + PgUrl() + "\";\n";
  struct Variant {
    const char* name;
    std::string script;
  };
  for (const Variant& v :
       {Variant{"the script's transaction",
                connects + "StartTransaction2;\nSelect1 \"select * from SRC order by ID\";\n"
                           "BatchMove1 DST \"\" batAppend off off;\nCommit2;\n"},
        Variant{"CommitCount transactions",
                connects + "CommitCount 2;\nSelect1 \"select * from SRC order by ID\";\n"
                           "BatchMove1 DST \"\" batAppend off off;\n"}}) {
    SCOPED_TRACE(v.name);
    // Both variants append the same keys, so rows left by the first would make the second fail on
    // the primary key.
    Exec("delete from dst");
    const RunResult run = Run(v.script);
    // A refused row shows in the exit code even though the other three land; the move without
    // refusals below exits with 0.
    EXPECT_EQ(run.exitCode, 2) << run.log << run.out;
    EXPECT_NE(run.log.find("AppendCount  : 3"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("ProblemCount : 1"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(server_.password), std::string::npos);
    EXPECT_EQ(Select(*conn_, "select * from dst order by id"), TextOf(expected));
  }

  // Rows affected are real: an update that finds no row is not applied.
  const RunResult update = Run(connects +
                               "Select1 \"select ID, BIG from SRC where ID in (1, 3)\";\n"
                               "BatchMove1 DST \"\" batUpdate off off;\n");
  // The select offers keys 1 and 3, but row 3 was refused by the moves above and is not in DST, so
  // only key 1 finds a row to update.
  EXPECT_NE(update.log.find("UpdateCount  : 1"), std::string::npos) << update.log;
}

TEST_F(PostgresMove, PostgresToFirebirdCarriesEveryTypeUnchanged) {
  Exec(std::string("create table src ") + kPgColumns);
  // No transaction is open, so the rows are committed one by one and the executable can read them.
  Insert(*conn_, "src", SourceRows());
  driver::ConnectParams fb;
  fb.protocol = "firebird-3.0";
  fb.database = dir_.File("dst.fdb");
  fb.user = "SYSDBA";
  fb.password = "not-checked";
  {
    // Only this copy asks for the file to be created; `fb` stays without the property for opening
    // the finished database again after the move.
    driver::ConnectParams create = fb;
    create.properties = {{"create", "true"}};
    auto firebird = driver::OpenFirebirdConnection(create);
    auto statement = firebird->createStatement();
    statement->prepare(
        "create table DST (ID integer not null primary key, BIG bigint, NAME varchar(40) "
        "character set utf8, AMOUNT numeric(18,4), RATIO double precision, BORN date, CLOCK "
        "time, STAMP timestamp, NOTES blob sub_type text character set utf8, PAYLOAD blob, FLAG "
        "boolean)");
    statement->execute({});
  }
  const RunResult run =
      Run("Connect1 \"" + PgUrl() + "\";\nConnect2 \"zdbc:firebird-3.0:///" + fb.database +
          "?UID=SYSDBA;PWD=not-checked\";\nSelect1 \"select * from src order by id\";\n"
          "BatchMove1 DST \"\" batAppend;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_NE(run.log.find("AppendCount  : 4"), std::string::npos) << run.log;
  auto firebird = driver::OpenFirebirdConnection(fb);
  // Row 3 is expected too, since DST has no CHECK on AMOUNT.
  EXPECT_EQ(Select(*firebird, "select * from DST order by ID"), TextOf(SourceRows()));
}

}  // namespace
}  // namespace tarlic::test
