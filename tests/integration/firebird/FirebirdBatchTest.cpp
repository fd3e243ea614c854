// The batched execute of a Firebird statement against its plain loop: the same rows run
// once through blocks and once one by one, into two databases that start alike, must give
// the same outcomes (counts, messages, scopes) and leave the same table, also when the batch
// stops at its first refusal. Embedded and through the test server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "DriverRows.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdBatch.h"
#include "drivers/firebird/FirebirdStatement.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;

// Whether a statement goes in blocks at all, and when maxRows is set, at most how many rows
// a block holds.
struct Blocking {
  bool blocks = true;
  size_t maxRows = 0;
};

// One batch: the tables, the rows they hold before, the statement and its rows.
struct Case {
  const char* name;
  std::vector<std::string> setup;  // DDL and seed statements
  const char* sql;
  std::vector<Row> rows;
  const char* check;            // the query whose rows both databases must hold alike
  std::vector<size_t> refused;  // rows that must fail (the case is what it says)
  Blocking server = {};         // through a server
  Blocking embedded = {};       // embedded: a block's message stays far smaller
};

std::string Repeat(const char* piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::vector<Row> Keyed(int count, const std::function<Row(int)>& make) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) rows.push_back(make(i));
  return rows;
}

std::vector<Case> Cases() {
  std::vector<Case> all;
  const std::vector<std::string> checked = {
      "create table T (ID integer not null primary key, NAME varchar(20) check (NAME <> 'bad'),"
      " GRP integer)"};
  {
    // Refused at the first, a middle and the last place, a key the batch itself repeats.
    std::vector<Row> rows = Keyed(10, [](int i) { return Row{Int(i), Text("n"), Int(i % 3)}; });
    rows[0][1] = Text("bad");
    rows[4][1] = Text("bad");
    rows[6][0] = Int(2);
    rows[9][1] = Text("bad");
    all.push_back({"refused rows",
                   checked,
                   "insert into T values (?, ?, ?)",
                   rows,
                   "select * from T order by ID",
                   {0, 4, 6, 9}});
    all.push_back({"every row refused",
                   checked,
                   "insert into T values (?, ?, ?)",
                   Keyed(5,
                         [](int i) {
                           return Row{Int(i), Text("bad"), Null()};
                         }),
                   "select * from T order by ID",
                   {0, 1, 2, 3, 4}});
  }
  {
    std::vector<std::string> seeded = checked;
    for (int i = 0; i < 9; ++i)
      seeded.push_back("insert into T values (" + std::to_string(i) + ", 'old', " +
                       std::to_string(i % 3) + ")");
    // Groups of three rows, a group that matches none, a refusal, a group that an earlier
    // row of the batch has emptied.
    all.push_back({"update counts",
                   seeded,
                   "update T set NAME = ?, GRP = GRP + 10 where GRP = ?",
                   {{Text("a"), Int(0)},
                    {Text("b"), Int(7)},
                    {Text("bad"), Int(1)},
                    {Text("c"), Int(1)},
                    {Text("d"), Int(1)},
                    {Text("e"), Int(10)}},
                   "select * from T order by ID",
                   {2}});
    all.push_back({"delete counts",
                   seeded,
                   "delete from T where GRP = ? or ID = ?",
                   {{Int(0), Int(-1)}, {Int(0), Int(-1)}, {Int(9), Int(1)}, {Int(2), Int(4)}},
                   "select * from T order by ID",
                   {}});
  }
  // Text at the column's limit in characters of several bytes, one character over it,
  // a character the column's set cannot hold, CHAR padding, empty text and NULL.
  all.push_back(
      {"text at its limits",
       {"create table T (ID integer, U varchar(5) character set UTF8, W varchar(4) character set"
        " WIN1251, C char(3) character set UTF8, O varchar(4) character set OCTETS)"},
       "insert into T values (?, ?, ?, ?, ?)",
       {{Int(1), Text("ééééé"), Text("Жжжж"), Text("€€€"), Bin("\x01\x02\x03\x04")},
        {Int(2), Text("€€€€€"), Text(""), Text("a"), Bin("")},
        {Int(3), Text("abcdef"), Text("x"), Text("b"), Null()},
        {Int(4), Null(), Text("€"), Null(), Null()},
        {Int(5), Text(""), Null(), Text("€€€€"), Null()},
        {Int(6), Text("\xF0\x9F\x98\x80"), Text("Ёё"), Text(" "), Bin("\x00\xFF")},
        {Int(7), Text("abcde"), Text("abcde"), Text("abc"), Bin("12345")}},
       "select * from T order by ID",
       {2, 4, 6}});
  // Exact types: decimals of every storage, one with digits the column cannot keep, floats,
  // dates and times to their resolution, booleans, NULL in each.
  all.push_back(
      {"exact types",
       {"create table T (ID integer, D18 numeric(18,4), D4 numeric(4,2), D9 decimal(9,3),"
        " DB double precision, F float, DT date, TM time, TS timestamp, B boolean,"
        " BI bigint, SI smallint)"},
       "insert into T values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
       {{Int(1), Dec("99999999999999.9999"), Dec("-99.99"), Dec("123456.789"), Dbl(0.1), Dbl(1.5),
         Day(1, 1, 1), Clock(23, 59, 59, 999900), Stamp(9999, 12, 31, 23, 59, 59, 999900),
         Bool(true), Int(-9223372036854775807 - 1), Int(-32768)},
        {Int(2), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
         Null()},
        {Int(3), Dec("1.23456"), Dec("1"), Dec("0"), Dbl(-1e300), Dbl(0), Day(2024, 2, 29),
         Clock(0, 0, 0), Stamp(1858, 11, 17, 0, 0, 0), Bool(false), Int(0), Int(32767)},
        {Int(4), Dec("-0.0001"), Dec("0.01"), Dec("-999999.999"), Dbl(2.5), Dbl(-2.5),
         Day(1970, 1, 1), Clock(12, 0, 0, 100), Stamp(2000, 2, 29, 12, 30, 0, 500), Null(),
         Int(9223372036854775807), Int(1)},
        {Int(5), Dec("1"), Dec("1000"), Dec("1"), Dbl(1), Dbl(1), Day(2000, 1, 1), Clock(1, 2, 3),
         Stamp(2000, 1, 1, 1, 2, 3), Bool(true), Int(1), Int(1)}},
       "select * from T order by ID",
       {2, 4}});
  // Blobs: empty, one byte, longer than a segment and than a message, text of several bytes
  // per character, NULL.
  {
    const std::string longText = Repeat("Привет, мир! ", 9000);
    std::string longBytes(200000, '\0');
    for (size_t i = 0; i < longBytes.size(); ++i) longBytes[i] = static_cast<char>(i * 7);
    all.push_back({"blobs",
                   {"create table T (ID integer, TB blob sub_type text character set UTF8,"
                    " BB blob sub_type binary, WB blob sub_type text character set WIN1251)"},
                   "insert into T values (?, ?, ?, ?)",
                   {{Int(1), Text(""), Bin(""), Text("")},
                    {Int(2), Text("x"), Bin("\x00"), Text("Ж")},
                    {Int(3), Text(longText), Bin(longBytes), Text(longText)},
                    {Int(4), Null(), Null(), Null()},
                    {Int(5), Text("€"), Bin("\xFF"), Text("中")}},
                   "select * from T order by ID",
                   {4}});
  }
  // Placeholders among strings, quoted names and comments that hold question marks.
  all.push_back({"question marks that are text",
                 {"create table \"T?\" (ID integer, NAME varchar(40))"},
                 "insert into \"T?\" (ID, NAME) /* ? */ values (?, '?''?' || ? || q'{?}')"
                 " -- ?\n",
                 Keyed(4,
                       [](int i) {
                         return Row{Int(i), Text(std::to_string(i))};
                       }),
                 "select * from \"T?\" order by ID",
                 {}});
  // Rows too wide for many in one message: 10 values of 1600 characters of four bytes, as
  // wide as a table's row may be.
  {
    std::string ddl = "create table T (ID integer";
    for (int c = 0; c < 10; ++c)
      ddl += ", V" + std::to_string(c) + " varchar(1600) character set UTF8";
    std::vector<Row> rows = Keyed(30, [](int i) {
      Row row{Int(i)};
      for (int c = 0; c < 10; ++c)
        row.push_back(Text(Repeat(i % 5 == 0 ? "€" : "a", static_cast<size_t>(200 - c))));
      return row;
    });
    rows[13][0] = Int(12);
    all.push_back({"rows too wide for one block",
                   {ddl + ", primary key (ID))"},
                   nullptr,  // WideSql()
                   rows,
                   "select * from T order by ID",
                   {13},
                   {true, 16},
                   {false}});
  }
  // Rows of a few kilobytes: embedded they take several blocks per batch, so that refusals
  // fall on the first and last row of a block, in the block after a refused one, and a key
  // repeats one of an earlier block.
  {
    std::vector<Row> rows = Keyed(20, [](int i) {
      return Row{Int(i), Text(Repeat(i % 2 ? "€" : "a", 900)), Text("n")};
    });
    for (size_t i : {0, 6, 7, 13, 14, 19}) rows[i][2] = Text("bad");
    rows[16][0] = Int(3);
    all.push_back(
        {"rows over several blocks",
         {"create table T (ID integer not null primary key,"
          " BODY varchar(1000) character set UTF8, NAME varchar(20) check (NAME <> 'bad'))"},
         "insert into T values (?, ?, ?)",
         rows,
         "select * from T order by ID",
         {0, 6, 7, 13, 14, 16, 19},
         {true},
         {true, 8}});
  }
  // Many narrow columns: the statement text is the limit.
  {
    std::string ddl = "create table T (ID integer primary key";
    for (int c = 0; c < 120; ++c) ddl += ", C" + std::to_string(c) + " integer";
    std::vector<Row> rows = Keyed(60, [](int i) {
      Row row{Int(i)};
      for (int c = 0; c < 120; ++c) row.push_back(c == i % 120 ? Null() : Int(i * c));
      return row;
    });
    rows[59][0] = Int(0);
    all.push_back({"text longer than one block takes",
                   {ddl + ")"},
                   nullptr /* NarrowSql() */,
                   rows,
                   "select * from T order by ID",
                   {59},
                   {true, 40},
                   {true, 40}});
  }
  // A trigger's own exception, and a statement whose placeholder has no type of its own,
  // which goes row by row.
  all.push_back({"a trigger refuses",
                 {"create table T (ID integer, NAME varchar(10))",
                  "create exception NO_SEVEN 'seven is not welcome'",
                  "create trigger T_BI for T before insert as begin"
                  " if (new.ID = 7) then exception NO_SEVEN; end"},
                 "insert into T values (?, ?)",
                 Keyed(9,
                       [](int i) {
                         return Row{Int(i + 3), Text("t")};
                       }),
                 "select * from T order by ID",
                 {4}});
  {
    std::vector<std::string> seeded = checked;
    seeded.push_back("insert into T values (1, 'one', 1)");
    all.push_back(
        {"a placeholder without a type",
         seeded,
         "update T set NAME = ? where ID = ? or ? is null",
         {{Text("x"), Int(1), Int(0)}, {Text("bad"), Int(1), Int(0)}, {Text("y"), Int(2), Null()}},
         "select * from T order by ID",
         {1},
         {false},
         {false}});
  }
  return all;
}

// The statement texts of the cases built from pieces.
std::string WideSql() {
  std::string sql = "insert into T values (?";
  for (int c = 0; c < 10; ++c) sql += ", ?";
  return sql + ")";
}
std::string NarrowSql() {
  std::string sql = "insert into T values (?";
  for (int c = 0; c < 120; ++c) sql += ", ?";
  return sql + ")";
}

void ExpectSameOutcomes(const std::vector<BatchOutcome>& batched,
                        const std::vector<BatchOutcome>& plain) {
  ASSERT_EQ(batched.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "row " << i);
    EXPECT_EQ(batched[i].ok(), plain[i].ok());
    EXPECT_EQ(batched[i].rowsAffected, plain[i].rowsAffected);
    EXPECT_EQ(batched[i].message, plain[i].message);
    EXPECT_EQ(batched[i].scope, plain[i].scope);
    EXPECT_EQ(batched[i].sqlState, plain[i].sqlState);
  }
}

class FirebirdBatchTest : public BackendTest {};

TEST_P(FirebirdBatchTest, BlocksGiveWhatRowByRowGives) {
  const std::string wide = WideSql();
  const std::string narrow = NarrowSql();
  int databases = 0;
  for (Case c : Cases()) {
    if (c.sql == nullptr) c.sql = c.rows[0].size() == 11 ? wide.c_str() : narrow.c_str();
    for (const auto& [inTransaction, stop] : {std::pair{false, false}, std::pair{true, false},
                                              std::pair{false, true}, std::pair{true, true}}) {
      SCOPED_TRACE(::testing::Message()
                   << c.name << (inTransaction ? ", in a transaction" : ", autocommit")
                   << (stop ? ", stopping at the first refusal" : ""));
      const std::string tag = std::to_string(++databases);
      auto batchedDb = CreateDb(std::string("batched") + tag);
      auto plainDb = CreateDb(std::string("plain") + tag);
      auto batched = batchedDb->Connect();
      auto plain = plainDb->Connect();
      for (const std::string& sql : c.setup) {
        ExecSql(*batched, sql);
        ExecSql(*plain, sql);
      }
      const size_t width = c.rows[0].size();
      std::vector<Value> values;
      for (const Row& row : c.rows) values.insert(values.end(), row.begin(), row.end());
      const ParamRows rows{values, width, stop};

      auto st = batched->createStatement();
      st->prepare(c.sql);
      auto& fb = dynamic_cast<driver::firebird::FirebirdStatement&>(*st);
      const auto batch = driver::firebird::FirebirdBatch::For(fb);
      const Blocking& expected = B().Embedded() ? c.embedded : c.server;
      EXPECT_EQ(batch != nullptr, expected.blocks);
      if (batch && expected.maxRows) {
        EXPECT_LE(batch->rowsPerBlock(), expected.maxRows);
        EXPECT_LT(batch->rowsPerBlock(), c.rows.size());
      }
      auto one = plain->createStatement();
      one->prepare(c.sql);

      if (inTransaction) {
        batched->startTransaction();
        plain->startTransaction();
      }
      std::vector<BatchOutcome> batchedOut, plainOut;
      // Embedded the statement's own batched execute is the plain loop: the blocks run here.
      if (batch)
        batch->run(rows, batchedOut);
      else
        st->executeBatch(rows, batchedOut);
      one->driver::Statement::executeBatch(rows, plainOut);
      if (inTransaction) {
        batched->commit();
        plain->commit();
      }
      ExpectSameOutcomes(batchedOut, plainOut);
      std::vector<size_t> refused;
      for (size_t i = 0; i < plainOut.size(); ++i)
        if (!plainOut[i].ok()) refused.push_back(i);
      // A batch that stops ends with the first of them.
      std::vector<size_t> ending = c.refused;
      if (stop && ending.size() > 1) ending.resize(1);
      EXPECT_EQ(refused, ending);
      EXPECT_EQ(QueryRows(*batched, c.check), QueryRows(*plain, c.check));
    }
  }
}

// A batch that stops at its first refusal: where in the blocks the refused row falls, and
// what refuses it.
struct StopCase {
  enum Place { kFirstRow, kInsideTheFirstBlock, kInALaterBlock };
  const char* name;
  std::vector<std::string> setup;
  const char* sql;
  std::vector<Row> rows;
  size_t refused;          // the row that ends the batch
  Place place;             // of the refused row among the blocks (the case is what it says)
  const char* message;     // a piece of the refused row's message
  std::vector<Row> table;  // T afterwards, by ID
  // Rows that row r before the refused one changes; one each when empty.
  std::function<int64_t(size_t)> changed = {};
};

std::vector<StopCase> StopCases() {
  const std::string checked =
      "create table T (ID integer not null primary key, NAME varchar(20) check (NAME <> 'bad'),"
      " GRP integer)";
  // 600 rows (ID, 'old', ID mod 3), in one statement: through the server a row per
  // statement would cost a round trip each.
  const std::string seed =
      "execute block as declare I integer = 0; begin while (I < 600) do begin"
      " insert into T values (:I, 'old', mod(:I, 3)); I = I + 1; end end";
  auto inserted = [](size_t count) {
    return Keyed(static_cast<int>(count), [](int i) { return Row{Int(i), Text("n"), Int(i % 3)}; });
  };
  std::vector<StopCase> all;
  {
    std::vector<Row> rows = inserted(900);
    rows[600][1] = Text("bad");
    all.push_back({"insert refused in a later block",
                   {checked},
                   "insert into T values (?, ?, ?)",
                   rows,
                   600,
                   StopCase::kInALaterBlock,
                   "CHECK",
                   inserted(600)});
  }
  {
    std::vector<Row> rows = inserted(300);
    all.push_back({"the first row refused",
                   {checked, "insert into T values (0, 'old', 0)"},
                   "insert into T values (?, ?, ?)",
                   rows,
                   0,
                   StopCase::kFirstRow,
                   "PRIMARY",
                   {{Int(0), Text("old"), Int(0)}}});
  }
  {
    // A refusal after it that is never reached, in the same block.
    std::vector<Row> rows = inserted(300);
    rows[100][0] = Text("not a number");
    rows[150][1] = Text("bad");
    all.push_back({"a value that fails conversion inside a block",
                   {checked},
                   "insert into T values (?, ?, ?)",
                   rows,
                   100,
                   StopCase::kInsideTheFirstBlock,
                   "Parameter 1",
                   inserted(100)});
  }
  {
    // The block that failed ends before the value that does not fit.
    std::vector<Row> rows = inserted(300);
    rows[60][1] = Text("bad");
    rows[100][0] = Text("not a number");
    all.push_back({"refused before a value that fails conversion",
                   {checked},
                   "insert into T values (?, ?, ?)",
                   rows,
                   60,
                   StopCase::kInsideTheFirstBlock,
                   "CHECK",
                   inserted(60)});
  }
  {
    // Rows 0..499 update one row each, 500.. match none, until row 700 is refused.
    std::vector<Row> rows = Keyed(900, [](int i) {
      return Row{Text("u"), Int(i < 500 ? i : 1000 + i)};
    });
    rows[700] = {Text("bad"), Int(3)};
    std::vector<Row> table = Keyed(600, [](int i) {
      return Row{Int(i), Text(i < 500 ? "u" : "old"), Int(i % 3)};
    });
    all.push_back({"update refused in a later block",
                   {checked, seed},
                   "update T set NAME = ? where ID = ?",
                   rows,
                   700,
                   StopCase::kInALaterBlock,
                   "CHECK",
                   table,
                   [](size_t r) -> int64_t { return r < 500 ? 1 : 0; }});
  }
  {
    // Each row deletes its own ID, but every 50th row one that an earlier row deleted; the
    // row of ID 450 is still referenced.
    std::vector<Row> rows = Keyed(600, [](int i) { return Row{Int(i % 50 == 49 ? i - 1 : i)}; });
    std::vector<Row> table;
    for (int i = 0; i < 600; ++i)
      if (i >= 450 || i % 50 == 49) table.push_back({Int(i), Text("old"), Int(i % 3)});
    all.push_back({"delete refused in a later block",
                   {checked, seed, "create table C (T_ID integer references T (ID))",
                    "insert into C values (450)"},
                   "delete from T where ID = ?",
                   rows,
                   450,
                   StopCase::kInALaterBlock,
                   "FOREIGN KEY",
                   table,
                   [](size_t r) -> int64_t { return r % 50 == 49 ? 0 : 1; }});
  }
  return all;
}

TEST_P(FirebirdBatchTest, AStopAtTheFirstRefusalEndsTheBatchWithIt) {
  int databases = 0;
  for (const StopCase& c : StopCases()) {
    for (bool inTransaction : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << c.name << (inTransaction ? ", in a transaction" : ", autocommit"));
      auto database = CreateDb("stop" + std::to_string(++databases));
      auto db = database->Connect();
      auto other = database->Connect();  // sees only what is committed
      for (const std::string& sql : c.setup) ExecSql(*db, sql);
      const std::vector<Row> before = QueryRows(*other, "select * from T order by ID");

      const size_t width = c.rows[0].size();
      std::vector<Value> values;
      for (const Row& row : c.rows) values.insert(values.end(), row.begin(), row.end());
      auto st = db->createStatement();
      st->prepare(c.sql);
      auto& fb = dynamic_cast<driver::firebird::FirebirdStatement&>(*st);
      const auto batch = driver::firebird::FirebirdBatch::For(fb);
      ASSERT_NE(batch, nullptr);
      const size_t block = batch->rowsPerBlock();
      switch (c.place) {
        case StopCase::kFirstRow:
          ASSERT_EQ(c.refused, 0u);
          break;
        case StopCase::kInsideTheFirstBlock:
          ASSERT_GT(c.refused, 0u);
          ASSERT_LT(c.refused + 1, block);
          break;
        case StopCase::kInALaterBlock:
          ASSERT_GE(c.refused, block);
          ASSERT_GT(c.rows.size(), (c.refused / block + 1) * block);  // and one after it
          break;
      }

      if (inTransaction) db->startTransaction();
      std::vector<BatchOutcome> outcomes;
      // Embedded an update or delete goes row by row from its own batched execute: the
      // blocks run here.
      batch->run(ParamRows{values, width, true}, outcomes);
      ASSERT_EQ(outcomes.size(), c.refused + 1);
      for (size_t r = 0; r < c.refused; ++r) {
        ASSERT_TRUE(outcomes[r].ok()) << r << ": " << outcomes[r].message;
        ASSERT_EQ(outcomes[r].rowsAffected, c.changed ? c.changed(r) : 1) << r;
      }
      const BatchOutcome& last = outcomes.back();
      EXPECT_FALSE(last.ok());
      EXPECT_EQ(last.scope, FailureScope::Row);
      EXPECT_NE(last.message.find(c.message), std::string::npos) << last.message;

      if (inTransaction) {
        // The rows stay in the transaction, which goes on.
        ASSERT_TRUE(db->inTransaction());
        EXPECT_EQ(QueryRows(*other, "select * from T order by ID"), before);
        EXPECT_EQ(QueryRows(*db, "select * from T order by ID"), c.table);
        db->commit();
      }
      EXPECT_EQ(QueryRows(*other, "select * from T order by ID"), c.table);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, FirebirdBatchTest,
                         ::testing::ValuesIn(BackendsOfDriver("firebird")), BackendTestName);

}  // namespace
}  // namespace tarlic::test
