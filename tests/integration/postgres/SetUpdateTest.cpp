// A batch of the mover's keyed update runs on PostgreSQL as one set-based statement. It
// must leave exactly the table and the outcomes that the rows run one by one leave: every
// type exact, rows that meet no row or two, a refused row that fails alone, and tables
// where one statement would not do what the rows do keep the row-by-row pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PostgresFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;
using Table = std::vector<std::vector<std::string>>;

class PostgresSetUpdate : public PostgresFixture {
 protected:
  void SetUp() override {
    PostgresFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A check that notes, per row written, whether it came with the set-based statement.
    Exec("create table seen (via text)");
    Exec(
        "create function note() returns boolean language plpgsql as $$ begin"
        " insert into seen values (case when current_query() ilike '%unnest%' then 'set'"
        " else 'row' end); return true; end $$");
  }

  struct Result {
    std::vector<std::string> outcomes;
    Table table;
    Table via;
  };

  // Builds the table with `setup`, runs the rows as a batch (or one by one) inside a
  // transaction or not, and gives what came of it.
  Result Run(const std::function<void()>& setup, const std::string& sql,
             const std::vector<Value>& values, size_t width, bool perRow, bool inTransaction,
             const std::string& dump) {
    setup();
    Exec("delete from seen");
    if (inTransaction) conn_->startTransaction();
    const std::vector<BatchOutcome> outcomes = ExecuteBatch(sql, values, width, perRow);
    if (inTransaction) conn_->commit();
    return {Summary(outcomes), Rows(dump), Rows("select distinct via from seen order by 1")};
  }

  // The batch gives what the rows one by one give, in both kinds of transaction; returns
  // how the batch's rows were written ("set", "row") in the last run.
  Table SameAsRowByRow(const std::function<void()>& setup, const std::string& sql,
                       const std::vector<Value>& values, size_t width, const std::string& dump,
                       const std::vector<std::string>& expected) {
    Table via;
    for (bool inTransaction : {false, true}) {
      SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
      const Result one = Run(setup, sql, values, width, true, inTransaction, dump);
      const Result batch = Run(setup, sql, values, width, false, inTransaction, dump);
      EXPECT_EQ(one.outcomes, expected);
      EXPECT_EQ(batch.outcomes, one.outcomes);
      EXPECT_EQ(batch.table, one.table);
      via = batch.via;
    }
    return via;
  }
};

const Table kSet = {{"set"}};
const Table kRow = {{"row"}};

TEST_F(PostgresSetUpdate, EveryTypeLandsAsTheRowsOneByOneLeaveIt) {
  auto setup = [&] {
    Exec("drop table if exists x");
    Exec(
        "create table x (id integer primary key, n numeric(38,10), i8 bigint, f8 double "
        "precision, b boolean, d date, tm time, ts timestamp, tz timestamptz, bt bytea,"
        " u uuid, j json, jb jsonb, vc varchar(40), tx text, ch char(5), i2 smallint,"
        " constraint noted check (note()))");
    Exec("insert into x (id, tx) select g, 'old' from generate_series(1, 4) g");
  };
  const std::string sql =
      "update x set\r\nn = ?,\r\ni8 = ?,\r\nf8 = ?,\r\nb = ?,\r\nd = ?,\r\ntm = ?,\r\nts = ?,"
      "\r\ntz = ?,\r\nbt = ?,\r\nu = ?,\r\nj = ?,\r\njb = ?,\r\nvc = ?,\r\ntx = ?,\r\nch = ?,"
      "\r\ni2 = ?\r\nwhere (id = ?)";
  const std::string bytes("\0\1\\x\"{},\xff", 9);
  const std::vector<Value> values = {
      // Every value in full.
      Dec("-1234567890123456789012345678.0123456789"), Int(-9223372036854775807), Dbl(0.1),
      Bool(true), Day(1, 1, 1), Clock(23, 59, 59, 999999), Stamp(1899, 12, 31, 0, 0, 0, 1),
      Stamp(2024, 6, 30, 22, 15, 0, 123456), Bin(bytes),
      Text("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), Text("{\"a\": [1, \"x\\\"y\"]}"),
      Text("{\"b\": null}"), Text("quote \" backslash \\ comma , braces {} "), Text(" NULL "),
      Text("a b"), Int(-32768), Int(1),
      // Empty texts, which are not NULLs, and blanks.
      Dec("0.0000000001"), Int(0), Dbl(-0.0), Bool(false), Day(9999, 12, 31), Clock(0, 0, 0),
      Stamp(9999, 12, 31, 23, 59, 59, 999999), Stamp(1970, 1, 1, 0, 0, 0), Bin(""),
      Text("00000000-0000-0000-0000-000000000000"), Text("\"\""), Text("[]"), Text(""), Text("   "),
      Text(""), Int(32767), Int(2),
      // NULLs throughout.
      Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
      Null(), Null(), Null(), Null(), Null(), Int(3),
      // Texts that spell NULL, and values given as texts the server reads.
      Text("12345678901234567890123456.1234567890"), Text("42"), Dbl(1e308), Bool(true),
      Day(2000, 2, 29), Clock(12, 0, 0), Stamp(2000, 2, 29, 12, 0, 0, 500000),
      Stamp(2000, 1, 1, 0, 0, 0), Bin("NULL"), Text("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"),
      Text("null"), Text("\"NULL\""), Text("NULL"), Text("null"), Text("\"\\"), Int(0), Int(4)};
  EXPECT_EQ(SameAsRowByRow(setup, sql, values, 17, "select row(x.*)::text from x order by id",
                           {"1", "1", "1", "1"}),
            kSet);
}

TEST_F(PostgresSetUpdate, EachRowCountsTheRowsItMet) {
  auto setup = [&] {
    Exec("drop table if exists w");
    Exec("create table w (k integer, v text, constraint noted check (note()))");
    Exec("insert into w values (2, 'two'), (3, 'three a'), (3, 'three b'), (4, 'four')");
  };
  const std::vector<Value> values = {Text("none"), Int(1), Text("one"), Int(2),
                                     Text("two"),  Int(3), Null(),      Null()};
  EXPECT_EQ(SameAsRowByRow(setup, "update w set\r\nv = ?\r\nwhere (k = ?)", values, 2,
                           "select k, v from w order by k, v", {"0", "1", "2", "0"}),
            kSet);
}

TEST_F(PostgresSetUpdate, ARefusedRowFailsAloneAndTheOthersLand) {
  auto setup = [&] {
    Exec("drop table if exists r");
    Exec(
        "create table r (a integer, b integer, v text not null, primary key (a, b),"
        " constraint good check (v <> 'bad'))");
    Exec("insert into r select g, g, 'old' from generate_series(1, 5) g");
  };
  const std::vector<Value> values = {Text("new"), Int(1),      Int(1),      Text("new"), Int(2),
                                     Int(2),      Text("bad"), Int(3),      Int(3),      Null(),
                                     Int(4),      Int(4),      Text("new"), Int(5),      Int(5)};
  SameAsRowByRow(setup, "update r set\r\nv = ?\r\nwhere (a = ?) and (b = ?)", values, 3,
                 "select * from r order by a", {"1", "1", "23514", "23502", "1"});
}

TEST_F(PostgresSetUpdate, RowsWithEqualKeysRunOneByOne) {
  struct Case {
    const char* keyType;
    std::vector<Value> values;
    std::vector<std::string> expected;
    const Table& via;
  };
  const std::vector<Case> cases = {
      // Equal as numbers, not as texts: the statement finds them.
      {"numeric(10,2)", {Text("first"), Dec("1"), Text("second"), Dec("1.00")}, {"1", "1"}, kRow},
      // Keys compared before the statement is sent, apart and together.
      {"integer", {Text("first"), Int(1), Text("second"), Int(1)}, {"1", "1"}, kRow},
      {"bigint",
       {Text("a"), Int(2), Text("b"), Int(1), Text("c"), Int(3), Text("d"), Int(1)},
       {"0", "1", "0", "1"},
       kRow},
      {"integer", {Text("a"), Int(1), Text("b"), Int(2), Text("c"), Int(3)}, {"1", "0", "0"}, kSet},
      // NULL keys meet no row, however many.
      {"date",
       {Text("a"), Null(), Text("b"), Null(), Text("c"), Day(2024, 1, 1)},
       {"0", "0", "1"},
       kSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyType) + ", " + std::to_string(c.values.size() / 2) + " rows");
    auto setup = [&] {
      Exec("drop table if exists e");
      Exec(std::string("create table e (k ") + c.keyType +
           " unique, v text, constraint noted check (note()))");
      Exec(std::string("insert into e values ('") +
           (std::string(c.keyType) == "date" ? "2024-01-01" : "1") + "', 'old')");
    };
    EXPECT_EQ(SameAsRowByRow(setup, "update e set\r\nv = ?\r\nwhere (k = ?)", c.values, 2,
                             "select * from e order by k", c.expected),
              c.via);
  }
}

TEST_F(PostgresSetUpdate, AKeySetToItsOwnValueStaysOnTheSetPathAndAChangedKeyDoesNot) {
  auto setup = [&] {
    Exec("drop table if exists m");
    Exec(
        "create table m (k integer primary key, v text unique, constraint noted check "
        "(note()))");
    Exec("insert into m values (1, 'one'), (2, 'two'), (3, 'three')");
  };
  // As the mover writes it, the key set too.
  EXPECT_EQ(SameAsRowByRow(setup, "update m set\r\nk = ?\r\nwhere (k = ?)",
                           {Int(1), Int(1), Int(2), Int(2), Int(5), Int(5)}, 2,
                           "select * from m order by k", {"1", "1", "0"}),
            kSet);
  // Key 1 moves to 2 before key 2 moves away: one by one, the first row is refused.
  EXPECT_EQ(SameAsRowByRow(setup, "update m set\r\nk = ?\r\nwhere (k = ?)",
                           {Int(2), Int(1), Int(3), Int(2), Int(4), Int(3)}, 2,
                           "select * from m order by k", {"23505", "23505", "1"}),
            kRow);
}

TEST_F(PostgresSetUpdate, TablesWhereOneStatementWouldDifferKeepTheRowByRowPipeline) {
  const std::vector<Value> values = {Text("x"), Int(1), Text("y"), Int(2), Text("z"), Int(3)};
  const std::string sql = "update s set\r\nv = ?\r\nwhere (k = ?)";
  const std::vector<std::string> extras = {
      // A statement trigger fires once per row one by one.
      "create trigger watch after update on s for each statement execute function counted()",
      // A row trigger sees the rows one by one.
      "create trigger watch before update on s for each row execute function counted()",
      // A unique index over an updated column checks each row as it goes.
      "create unique index unique_v on s (v) where v <> 'old'",
      "create rule quiet as on update to s where new.v = 'never' do instead nothing",
      "alter table s enable row level security; create policy every on s using (true)",
  };
  Exec(
      "create function counted() returns trigger language plpgsql as $$ begin"
      " insert into seen values ('trigger'); return new; end $$");
  for (const std::string& extra : extras) {
    SCOPED_TRACE(extra);
    auto setup = [&] {
      Exec("drop table if exists s");
      Exec("create table s (k integer primary key, v text, constraint noted check (note()))");
      Exec("insert into s select g, 'old' from generate_series(1, 3) g");
      for (size_t at = 0; at < extra.size();) {
        const size_t end = std::min(extra.find("; ", at), extra.size());
        Exec(extra.substr(at, end - at));
        at = end + 2;
      }
    };
    const Table via =
        SameAsRowByRow(setup, sql, values, 2, "select * from s order by k", {"1", "1", "1"});
    EXPECT_EQ(std::find(via.begin(), via.end(), kSet[0]), via.end());
  }
  // Without any of them the same rows go as one statement.
  Exec("drop table if exists s");
  Exec("create table s (k integer primary key, v text, constraint noted check (note()))");
  Exec("insert into s select g, 'old' from generate_series(1, 3) g");
  auto st = conn_->createStatement();
  st->prepare(sql);
  std::vector<BatchOutcome> outcomes;
  Exec("delete from seen");
  st->executeBatch(ParamRows{values, 2}, outcomes);
  EXPECT_EQ(Summary(outcomes), (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(Rows("select distinct via from seen"), kSet);
}

TEST_F(PostgresSetUpdate, TheSetStatementIsPreparedOnceAndGoesWithItsStatement) {
  Exec("create table s (k integer primary key, v text, constraint noted check (note()))");
  Exec("insert into s select g, 'old' from generate_series(1, 3) g");
  const std::string sql = "update s set\r\nv = ?\r\nwhere (k = ?)";
  const std::string prepared =
      "select count(*) from pg_prepared_statements"
      " where statement like '%pg_catalog.unn' || 'est(%'";  // this query aside
  {
    auto st = conn_->createStatement();
    st->prepare(sql);
    // The second round runs in a transaction that is rolled back: the statement prepared
    // stays. The third runs after the statement is prepared again.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      if (round == 1) conn_->startTransaction();
      if (round == 2) st->prepare(sql);
      const std::string v = "v" + std::to_string(round);
      const std::vector<Value> values = {Text(v), Int(1), Text(v), Int(3), Text(v), Int(4)};
      Exec("delete from seen");
      std::vector<BatchOutcome> outcomes;
      st->executeBatch(ParamRows{values, 2}, outcomes);
      EXPECT_EQ(Summary(outcomes), (std::vector<std::string>{"1", "1", "0"}));
      EXPECT_EQ(Rows("select distinct via from seen"), kSet);
      if (round == 1) conn_->rollback();
      EXPECT_EQ(Rows(prepared), Table{{"1"}});
    }
    EXPECT_EQ(Rows("select * from s order by k"), (Table{{"1", "v2"}, {"2", "old"}, {"3", "v2"}}));
  }
  EXPECT_EQ(Rows(prepared), Table{{"0"}});
}

TEST_F(PostgresSetUpdate, AStatementOfAnotherShapeKeepsThePipeline) {
  Exec("create table s (k integer primary key, v text, constraint noted check (note()))");
  Exec("insert into s select g, 'old' from generate_series(1, 3) g");
  const std::vector<Value> values = {Text("x"), Int(1), Text("y"), Int(2)};
  for (const char* sql :
       {"update s set\r\nv = coalesce(?, '')\r\nwhere (k = ?)",
        "update s set\r\nv = ?\r\nwhere (k = ?) or (k = 3)", "update s set v = ? where k = ?"}) {
    SCOPED_TRACE(sql);
    auto st = conn_->createStatement();
    st->prepare(sql);
    std::vector<BatchOutcome> outcomes;
    Exec("delete from seen");
    st->executeBatch(ParamRows{values, 2}, outcomes);
    EXPECT_EQ(Rows("select distinct via from seen"), kRow);
  }
}

}  // namespace
}  // namespace tarlic::test
