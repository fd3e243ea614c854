// The batched execute on PostgreSQL: plain inserts go through COPY, everything else through
// the pipeline, and both must give exactly the outcomes and the table that separate
// executes give: a refused row fails alone wherever it stands, inside the caller's
// transaction and outside it, and every value lands exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostgresFixture.h"
#include "Values.h"
#include "dataset/DateTime.h"
#include "dataset/Decimal.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;

// The two statements that append the same rows: the plain insert COPY serves, and one the
// pipeline serves because a value is an expression.
constexpr const char* kCopyInsert = "insert into t (id, name) values (?, ?)";
constexpr const char* kPipelineInsert = "insert into t (id, name) values (?, coalesce(?, ''))";

class PostgresBatch : public PostgresFixture {
 protected:
  void SetUp() override {
    PostgresFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Keys ending in 7 are refused.
    Exec(
        "create table t (id integer primary key, name varchar(20) not null,"
        " constraint no_sevens check (id % 10 <> 7))");
  }

  // Rows (id, name) for the keys given.
  static std::vector<Value> KeyRows(const std::vector<int>& keys) {
    std::vector<Value> values;
    for (int k : keys) {
      values.push_back(Int(k));
      values.push_back(Text("row " + std::to_string(k)));
    }
    return values;
  }

  std::vector<BatchOutcome> Run(const char* sql, const std::vector<Value>& values, size_t width,
                                bool perRow = false) {
    return ExecuteBatch(sql, values, width, perRow);
  }

  std::vector<std::vector<std::string>> Table(const char* table = "t") {
    return Rows(std::string("select * from ") + table + " order by 1");
  }
};

TEST_F(PostgresBatch, TheConnectionSendsBatchesItself) {
  EXPECT_TRUE(conn_->batchesNatively());
}

TEST_F(PostgresBatch, PlainInsertsTravelByCopyWhereCopyDoesWhatTheInsertsDo) {
  // A row trigger notes the command each row arrived with.
  Exec("create table seen (via text)");
  Exec(
      "create function note() returns trigger language plpgsql as $$ begin"
      " insert into seen values (case when current_query() ilike '%copy%' then 'copy'"
      " else 'insert' end); return new; end $$");
  Exec("create trigger note before insert on t for each row execute function note()");
  auto via = [&](const char* sql) {
    Exec("delete from t");
    Exec("delete from seen");
    const auto outcomes = Run(sql, KeyRows({1, 2, 3}), 2);
    EXPECT_EQ(Summary(outcomes), (std::vector<std::string>{"1", "1", "1"}));
    return Rows("select distinct via from seen");
  };
  using Via = std::vector<std::vector<std::string>>;
  EXPECT_EQ(via(kCopyInsert), (Via{{"copy"}}));
  EXPECT_EQ(via(kPipelineInsert), (Via{{"insert"}}));
  // A statement trigger would fire once for a COPY where the inserts fire it per row.
  Exec("create trigger each_insert after insert on t for each statement execute function note()");
  auto st = conn_->createStatement();
  st->prepare(kCopyInsert);  // a new preparation looks at the table again
  EXPECT_EQ(via(kCopyInsert), (Via{{"insert"}}));
}

TEST_F(PostgresBatch, RowsATriggerKeepsOutCountAsNotWritten) {
  // Odd keys are dropped silently: those inserts affect no row.
  Exec(
      "create function evens() returns trigger language plpgsql as $$ begin"
      " if new.id % 2 = 1 then return null; end if; return new; end $$");
  Exec("create trigger evens before insert on t for each row execute function evens()");
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    Exec("delete from t");
    if (inTransaction) conn_->startTransaction();
    const auto outcomes = Run(kCopyInsert, KeyRows({2, 3, 4, 5, 17}), 2);
    if (inTransaction) conn_->commit();
    EXPECT_EQ(Summary(outcomes), (std::vector<std::string>{"1", "0", "1", "0", "0"}));
    EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"2", "row 2"}, {"4", "row 4"}}));
  }
}

TEST_F(PostgresBatch, AConnectionLostMidBatchEndsItAndNoLostRowCountsAsWritten) {
  // The row with key 5 kills its own connection.
  Exec(
      "create function die() returns trigger language plpgsql as $$ begin"
      " if new.id = 5 then perform pg_terminate_backend(pg_backend_pid()); end if;"
      " return new; end $$");
  Exec("create trigger die before insert on t for each row execute function die()");
  for (const char* sql : {kCopyInsert, kPipelineInsert}) {
    for (bool inTransaction : {false, true}) {
      SCOPED_TRACE(std::string(sql) + (inTransaction ? ", in a transaction" : ", autocommit"));
      auto conn = Open();
      if (inTransaction) conn->startTransaction();
      auto st = conn->createStatement();
      st->prepare(sql);
      const std::vector<Value> values = KeyRows({1, 2, 3, 4, 5, 6, 8, 9});
      std::vector<BatchOutcome> outcomes;
      st->executeBatch(ParamRows{values, 2}, outcomes);
      // The batch ends with the failure: nothing after it has an outcome.
      ASSERT_FALSE(outcomes.empty());
      ASSERT_LE(outcomes.size(), 5u);
      EXPECT_EQ(outcomes.back().scope, FailureScope::Connection) << outcomes.back().message;
      for (size_t i = 0; i + 1 < outcomes.size(); ++i) EXPECT_TRUE(outcomes[i].ok()) << i;
      // What a transaction held is gone with the connection; outside one, every row
      // reported as written is there.
      std::vector<std::vector<std::string>> expected;
      for (size_t i = 0; !inTransaction && i + 1 < outcomes.size(); ++i)
        expected.push_back({std::to_string(i + 1), "row " + std::to_string(i + 1)});
      EXPECT_EQ(Table(), expected);
      Exec("delete from t");
    }
  }
}

TEST_F(PostgresBatch, AForeignKeyRefusalFoundAtTheEndOfACopyFailsItsOwnRow) {
  // A foreign key is checked once the whole COPY is in, naming no row: the right rows must
  // still be the ones that fail, and a parent added in the same transaction must count.
  Exec("create table p (id integer primary key)");
  Exec("insert into p values (1), (2)");
  Exec("create table c (id integer primary key, pid integer references p)");
  const std::vector<Value> children = {Int(10), Int(1),  Int(11), Int(9),  Int(12),
                                       Int(2),  Int(13), Int(3),  Int(14), Int(8)};
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    Exec("delete from c");
    Exec("delete from p where id = 3");
    if (inTransaction) conn_->startTransaction();
    Exec("insert into p values (3)");
    const auto outcomes = Run("insert into c (id, pid) values (?, ?)", children, 2);
    if (inTransaction) conn_->commit();
    EXPECT_EQ(Summary(outcomes), (std::vector<std::string>{"1", "23503", "1", "1", "23503"}));
    EXPECT_EQ(Rows("select id, pid from c order by id"),
              (std::vector<std::vector<std::string>>{{"10", "1"}, {"12", "2"}, {"13", "3"}}));
  }
}

TEST_F(PostgresBatch, ADeferredRefusalOutsideATransactionFailsItsOwnRow) {
  // Checked at each row's commit when rows commit one by one: a batch that commits its
  // rows together must still fail only the duplicate.
  Exec("create table d (id integer, constraint once unique (id) deferrable initially deferred)");
  const std::vector<Value> keys = {Int(1), Int(2), Int(1), Int(3), Int(2), Int(4)};
  for (const char* sql : {"insert into d (id) values (?)", "insert into d (id) values (? + 0)"}) {
    SCOPED_TRACE(sql);
    Exec("delete from d");
    const auto perRow = Run(sql, keys, 1, true);
    EXPECT_EQ(Summary(perRow), (std::vector<std::string>{"1", "1", "23505", "1", "23505", "1"}));
    Exec("delete from d");
    EXPECT_EQ(Summary(Run(sql, keys, 1)), Summary(perRow));
    EXPECT_EQ(Table("d"), (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}, {"4"}}));
  }
}

TEST_F(PostgresBatch, ARefusedRowFailsAloneWhereverItStands) {
  struct Case {
    const char* where;
    std::vector<int> keys;  // 7 is refused
  } cases[] = {
      {"first", {7, 1, 2, 3, 4}},
      {"middle", {1, 2, 7, 3, 4}},
      {"last", {1, 2, 3, 4, 7}},
      {"several", {17, 1, 27, 2, 37, 3, 47}},
  };
  for (const char* sql : {kCopyInsert, kPipelineInsert}) {
    for (bool inTransaction : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sql) +
                     (inTransaction ? ", in a transaction, " : ", autocommit, ") + c.where);
        Exec("delete from t");
        if (inTransaction) conn_->startTransaction();
        const std::vector<BatchOutcome> outcomes = Run(sql, KeyRows(c.keys), 2);
        std::vector<std::string> expected;
        std::vector<std::vector<std::string>> landed;
        for (int k : c.keys) expected.push_back(k % 10 == 7 ? "23514" : "1");
        std::vector<int> sorted = c.keys;
        std::sort(sorted.begin(), sorted.end());
        for (int k : sorted)
          if (k % 10 != 7) landed.push_back({std::to_string(k), "row " + std::to_string(k)});
        EXPECT_EQ(Summary(outcomes), expected);
        for (const BatchOutcome& o : outcomes) {
          if (!o.ok()) {
            EXPECT_TRUE(Contains(o.message, "no_sevens")) << o.message;
          }
        }
        if (inTransaction) {
          // The transaction goes on after the refusals and keeps every row that passed.
          EXPECT_EQ(Exec("insert into t values (100, 'after')"), 1);
          conn_->commit();
          landed.push_back({"100", "after"});
        }
        EXPECT_EQ(Table(), landed);
      }
    }
  }
}

TEST_F(PostgresBatch, ManyRefusalsInALargeBatchGiveTheSameTableAsSeparateExecutes) {
  // Refusals close together, far apart and in runs, so that every replay path is taken.
  std::vector<int> keys;
  for (int k = 0; k < 3000; ++k) keys.push_back(k);
  for (int k = 5000; k < 5100; ++k) keys.push_back(k % 2 ? 7 + 10 * k : k);  // every other
  for (int k = 0; k < 20; ++k) keys.push_back(100000 + 10 * k + 7);          // a run
  keys.push_back(1);  // a duplicate key near the end
  for (int k = 6000; k < 6500; ++k) keys.push_back(k);
  const std::vector<Value> values = KeyRows(keys);

  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    Exec("delete from t");
    if (inTransaction) conn_->startTransaction();
    const std::vector<BatchOutcome> perRow = Run(kCopyInsert, values, 2, true);
    if (inTransaction) conn_->commit();
    const auto expectedTable = Table();
    ASSERT_EQ(perRow.size(), keys.size());

    for (const char* sql : {kCopyInsert, kPipelineInsert}) {
      SCOPED_TRACE(sql);
      Exec("delete from t");
      if (inTransaction) conn_->startTransaction();
      const std::vector<BatchOutcome> batched = Run(sql, values, 2);
      if (inTransaction) conn_->commit();
      EXPECT_EQ(Summary(batched), Summary(perRow));
      EXPECT_EQ(Table(), expectedTable);
    }
  }
}

TEST_F(PostgresBatch, ABatchOfManyCopyRunsGivesEveryRowItsOwnOutcome) {
  // More rows than one COPY takes, streamed in pieces: refusals in the first run and in
  // the smaller runs after it, and a value that cannot go into COPY after several pieces
  // went out, which ends its run early.
  constexpr int kRows = 20000;
  constexpr int kDeclined = 18000;
  std::vector<Value> values;
  std::vector<std::string> expected;
  std::vector<std::vector<std::string>> landed;
  for (int k = 0; k < kRows; ++k) {
    const int key = 10 * k + (k % 1999 == 5 ? 7 : 0);
    const std::string name = "row " + std::to_string(k);
    values.push_back(k == kDeclined ? Text("abc") : Int(key));
    values.push_back(Text(name));
    expected.push_back(key % 10 == 7 ? "23514" : "1");
    if (key % 10 != 7 && k != kDeclined) landed.push_back({std::to_string(key), name});
  }
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    Exec("delete from t");
    if (inTransaction) conn_->startTransaction();
    const std::vector<BatchOutcome> outcomes = Run(kCopyInsert, values, 2);
    if (inTransaction) conn_->commit();
    ASSERT_EQ(outcomes.size(), static_cast<size_t>(kRows));
    EXPECT_FALSE(outcomes[kDeclined].ok());
    EXPECT_EQ(outcomes[kDeclined].scope, FailureScope::Row);
    std::vector<std::string> summary = Summary(outcomes);
    summary[kDeclined] = expected[kDeclined];
    EXPECT_EQ(summary, expected);
    EXPECT_EQ(Table(), landed);
  }
}

TEST_F(PostgresBatch, UpdatesThroughThePipelineCountEveryRow) {
  Exec("create table u (k integer, v integer check (v < 100))");
  Exec("insert into u values (1, 0), (2, 0), (2, 0), (3, 0)");
  // Key 2 matches two rows, key 9 none; the value 500 is refused.
  const std::vector<Value> values = {Int(10), Int(1),   Int(20), Int(2),  Int(30),
                                     Int(9),  Int(500), Int(3),  Int(40), Int(3)};
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    Exec("update u set v = 0");
    if (inTransaction) conn_->startTransaction();
    const auto outcomes = Run("update u set v = ? where k = ?", values, 2);
    if (inTransaction) conn_->commit();
    EXPECT_EQ(Summary(outcomes), (std::vector<std::string>{"1", "2", "0", "23514", "1"}));
    EXPECT_EQ(Rows("select k, v from u order by k, v"),
              (std::vector<std::vector<std::string>>{
                  {"1", "10"}, {"2", "20"}, {"2", "20"}, {"3", "40"}}));
  }
}

TEST_F(PostgresBatch, AValueThatDoesNotFitFailsItsRowOnly) {
  // "abc" is no integer: the driver refuses it before the server sees it.
  const std::vector<Value> values = {Int(1), Text("a"), Text("abc"), Text("b"), Int(3), Text("c")};
  for (const char* sql : {kCopyInsert, kPipelineInsert}) {
    SCOPED_TRACE(sql);
    Exec("delete from t");
    const auto batched = Run(sql, values, 2);
    Exec("delete from t");
    const auto perRow = Run(sql, values, 2, true);
    ASSERT_EQ(batched.size(), 3u);
    EXPECT_TRUE(batched[0].ok());
    EXPECT_FALSE(batched[1].ok());
    EXPECT_EQ(batched[1].message, perRow[1].message);
    EXPECT_TRUE(batched[2].ok());
    EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "a"}, {"3", "c"}}));
  }
}

TEST_F(PostgresBatch, EveryValueLandsExactlyThroughCopy) {
  const char* columns =
      "(id integer, i2 smallint, i8 bigint, n numeric, n4 numeric(18,4), f8 double precision,"
      " f4 real, b boolean, d date, tm time, ts timestamp, tz timestamptz, vc varchar(10),"
      " tx text, ch char(3), by bytea, u uuid, js json, jb jsonb)";
  Exec(std::string("create table viacopy ") + columns);
  Exec(std::string("create table perrow ") + columns);
  Exec(std::string("create table viapipeline ") + columns);

  auto dec = [](const char* text) {
    Value v;
    v.setDecimal(Decimal::parse(text));
    return v;
  };
  auto ts = [](const char* text) {
    Timestamp t;
    ParseTimestampText(text, t);
    Value v;
    v.setTimestamp(t);
    return v;
  };
  std::vector<Value> values;
  auto add = [&](std::vector<Value> row) { values.insert(values.end(), row.begin(), row.end()); };
  Value null;
  Value f8, f4, yes, no, day, noon, bytes, uuid;
  f8.setDouble(0.1);
  f4.setDouble(1.5);
  yes.setBool(true);
  no.setBool(false);
  day.setDate(Date{1999, 12, 31});
  noon.setTime(Time{12, 0, 0, 1});
  bytes.setBinary(std::string_view("\0\x01\xff\\x", 5));
  uuid.setText("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
  add({Int(1), Int(-32768), Int(INT64_MIN), dec("12345678901234567890123456789012345678"),
       dec("-0.0001"), f8, f4, yes, day, noon, ts("2024-02-29 23:59:59.999999"),
       ts("1970-01-01 00:00:00"), Text(""), Text("€ und ü"), Text("ab"), bytes, uuid,
       Text("{\"a\": [1, 2]}"), Text("{\"b\": null}")});
  add({Int(2), null, null, null, null, null, null, null, null, null, null, null, null, null, null,
       null, null, null, null});
  add({Int(3), Int(32767), Int(INT64_MAX), dec("-0.00000000000000000000000000000000000001"),
       dec("99999999999999.9999"), dec("1.25"), Int(7), no, Text("0001-01-01"), Text("00:00:00"),
       ts("0001-01-01 00:00:00"), ts("9999-12-31 23:59:59.5"), Text("ten chars!"), Text(" "),
       Text("abc"), Text("plain"), Text("A0EEBC999C0B4EF8BB6D6BB9BD380A11"), Text("[]"),
       Text("[1, \"x\"]")});
  Value sum;
  sum.setDouble(0.25);  // a double lands as its shortest digits, zeros added to the scale
  add({Int(4), Int(0), Int(0), dec("0"), sum, Int(0), Int(0), no, day, noon,
       ts("2000-01-01 00:00:00"), ts("1999-12-31 23:59:59.000001"), Text("x"), Text("y"), Text("z"),
       bytes, Text("{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}"), Text("1"), Text("2")});

  const char* params = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  const std::string list =
      "(id, i2, i8, n, n4, f8, f4, b, d, tm, ts, tz, vc, tx, ch, by, u, js, jb)";
  // With a column list the insert goes through COPY; without one, through the pipeline.
  const auto viaCopy =
      Run(("insert into viacopy " + list + " values " + params).c_str(), values, 19);
  const auto viaPipeline =
      Run((std::string("insert into viapipeline values ") + params).c_str(), values, 19);
  const auto perRow =
      Run(("insert into perrow " + list + " values " + params).c_str(), values, 19, true);
  EXPECT_EQ(Summary(viaCopy), (std::vector<std::string>{"1", "1", "1", "1"}));
  EXPECT_EQ(Summary(perRow), Summary(viaCopy));
  EXPECT_EQ(Summary(viaPipeline), Summary(viaCopy));
  // Compared as the server's own text of every column, NULL apart from ''.
  const char* asText =
      "select id, i2::text, i8::text, n::text, n4::text, f8::text, f4::text, b::text, d::text,"
      " tm::text, ts::text, tz::text, coalesce(vc, '<null>'), tx, ch, encode(by, 'hex'), u::text,"
      " js::text, jb::text from ";
  const auto copied = Rows(std::string(asText) + "viacopy order by id");
  EXPECT_EQ(copied, Rows(std::string(asText) + "perrow order by id"));
  EXPECT_EQ(copied, Rows(std::string(asText) + "viapipeline order by id"));
  ASSERT_EQ(copied.size(), 4u);
  EXPECT_EQ(copied[0][3], "12345678901234567890123456789012345678");
  EXPECT_EQ(copied[0][4], "-0.0001");
  EXPECT_EQ(copied[0][12], "");  // the empty string stays empty, the NULL below stays NULL
  EXPECT_EQ(copied[1][12], "<null>");
  EXPECT_EQ(copied[2][3], "-0.00000000000000000000000000000000000001");
  EXPECT_EQ(copied[0][10], "2024-02-29 23:59:59.999999");
  EXPECT_EQ(copied[0][15], "0001ff5c78");
  EXPECT_EQ(copied[3][4], "0.2500");
}

}  // namespace
}  // namespace tarlic::test
