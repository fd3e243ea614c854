// Batches of appends sent as LOAD DATA LOCAL INFILE: taken where every value reads back
// exactly from its text (the server's own count of LOAD statements shows it), landing
// byte for byte what the insert path lands for every type and every awkward text; a row
// the server refuses or warns about in a LOAD is its own problem and every other row is
// written once; and a request for a file outside such a batch gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

class MysqlLoad : public MysqlFixture {
 protected:
  // How often `conn` has run a kind of statement so far, as the server counts them.
  int Count(const char* counter, driver::Connection* conn = nullptr) {
    return std::stoi(Rows(std::string("show session status like '") + counter + "'", conn)[0][1]);
  }
  int Loads(driver::Connection* conn = nullptr) { return Count("Com_load", conn); }

  // A connection that answers no LOAD, so that its batches go the insert's way.
  std::unique_ptr<driver::Connection> OpenWithoutLoad() const {
    driver::ConnectParams params = db_->Params();
    params.properties.emplace_back("local_infile", "0");
    return driver::OpenMysqlConnection(params);
  }

  std::vector<driver::BatchOutcome> Batch(driver::Connection& conn, const std::string& sql,
                                          const std::vector<Value>& values, size_t width) {
    auto insert = conn.createStatement();
    insert->prepare(sql);
    std::vector<driver::BatchOutcome> outcomes;
    insert->executeBatch(driver::ParamRows{values, width}, outcomes);
    return outcomes;
  }
};

constexpr const char* kEveryType =
    "(k int primary key, i bigint, b tinyint(1), u int unsigned, d decimal(38,10), "
    "f double, dt date, ts datetime(6), st timestamp(6) null, tm time(6), "
    "s varchar(100), tx text, c char(4), x varbinary(300), bl blob) engine=InnoDB";
constexpr const char* kEveryTypeColumns = "(k, i, b, u, d, f, dt, ts, st, tm, s, tx, c, x, bl)";

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

std::vector<Value> EveryTypeRows() {
  const std::vector<std::string> texts = {"tab\there",     "line\nnext\r\nend",
                                          "back\\slash\\", "\\N",
                                          "NULL",          std::string("nul\0byte", 8),
                                          "Grüße 😀 日本",  "",
                                          "\\t\\n\\0\\\\", " blank "};
  std::vector<Value> values;
  for (size_t r = 0; r < texts.size(); ++r) {
    const std::string& t = texts[r];
    const bool odd = r % 2 == 1;
    values.push_back(Int(static_cast<int64_t>(r + 1)));
    values.push_back(odd ? Int(INT64_MIN) : Int(INT64_MAX));
    values.push_back(Bool(odd));
    values.push_back(Int(4294967295LL - static_cast<int64_t>(r)));
    values.push_back(odd ? Dec("-1234567890123456789012345678.0123456789") : Dec("0.0000000001"));
    values.push_back(odd ? Dbl(0.1) : Dbl(-1.7976931348623157e308));
    values.push_back(odd ? Day(1, 1, 1) : Day(9999, 12, 31));
    values.push_back(Stamp(2024, 2, 29, 23, 59, 59, static_cast<int>(r)));
    values.push_back(Stamp(2038, 1, 19, 3, 14, 7, 999999));
    values.push_back(odd ? Clock(0, 0, 0) : Clock(23, 59, 59, 999999));
    values.push_back(Text(t));
    values.push_back(Text(t + t));
    values.push_back(r == 0 ? Text("ab") : Text("é€"));
    values.push_back(Bin(odd ? AllBytes() : t));
    values.push_back(Text(t));
  }
  // A row of NULLs but its key.
  values.push_back(Int(100));
  for (int j = 1; j < 15; ++j) values.push_back(Null());
  return values;
}

// Every column in a form that shows each byte.
constexpr const char* kEveryTypeQuery =
    "select k, i, b, u, d, f, dt, ts, st, tm, hex(s), hex(tx), hex(c), hex(x), hex(bl) from %s "
    "order by k";

std::string Query(const char* table) {
  std::string query = kEveryTypeQuery;
  query.replace(query.find("%s"), 2, table);
  return query;
}

TEST_F(MysqlLoad, ABatchLandsByLoadExactlyAsTheInsertWritesIt) {
  Exec(std::string("create table by_load ") + kEveryType);
  Exec(std::string("create table by_insert ") + kEveryType);
  const std::vector<Value> values = EveryTypeRows();
  auto plain = OpenWithoutLoad();
  for (bool transaction : {false, true}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "autocommit");
    Exec("delete from by_load");
    Exec("delete from by_insert");
    if (transaction) conn_->startTransaction();
    const int loadsBefore = Loads();
    const int executesBefore = Count("Com_stmt_execute");
    const auto loaded = Batch(*conn_,
                              std::string("insert into by_load ") + kEveryTypeColumns +
                                  " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              values, 15);
    // Landed by the LOAD itself, not by a replay of its rows: the one execute since is the
    // count's own query before.
    EXPECT_EQ(Count("Com_stmt_execute"), executesBefore + 1);
    EXPECT_EQ(Loads(), loadsBefore + 1);
    if (transaction) conn_->commit();
    const auto inserted = Batch(*plain,
                                std::string("insert into by_insert ") + kEveryTypeColumns +
                                    " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                values, 15);
    EXPECT_EQ(Loads(plain.get()), 0);
    ASSERT_EQ(loaded.size(), values.size() / 15);
    ASSERT_EQ(inserted.size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
      EXPECT_TRUE(loaded[i].ok()) << i << ": " << loaded[i].message;
      EXPECT_TRUE(inserted[i].ok()) << i << ": " << inserted[i].message;
      EXPECT_EQ(loaded[i].rowsAffected, 1);
    }
    const auto landed = Rows(Query("by_load"));
    EXPECT_EQ(landed.size(), loaded.size());
    EXPECT_EQ(landed, Rows(Query("by_insert")));
  }
}

// A LOAD whose rows the server refuses: row 3 repeats row 1's key (the LOAD skips it), row
// 5's text is too long (the LOAD cuts it, with a warning), row 6 leaves a NOT NULL column
// empty (the LOAD writes '', with a warning); alone and together. Each such row fails alone
// and every other row lands once, in autocommit and in the caller's transaction.
TEST_F(MysqlLoad, EachRowTheServerRefusesInALoadIsItsOwnProblem) {
  struct Case {
    const char* name;
    std::vector<size_t> refused;
  };
  const std::vector<Case> cases = {{"a repeated key", {2}},
                                   {"a text too long", {4}},
                                   {"a NULL for NOT NULL", {5}},
                                   {"all three", {2, 4, 5}}};
  const auto text = [](size_t i) {
    return i == 4 ? Text("far too long") : i == 5 ? Null() : Text(std::string(1, 'a' + i));
  };
  for (const Case& c : cases)
    for (bool transaction : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (transaction ? ", in a transaction" : ", autocommit"));
      Exec("drop table if exists t");
      Exec("create table t (k int primary key, s varchar(5) not null) engine=InnoDB");
      if (transaction) {
        conn_->startTransaction();
        Exec("insert into t values (0, 'kept')");  // the caller's work survives the replay
      }
      std::vector<Value> values;
      std::vector<std::vector<std::string>> expected;
      if (transaction) expected.push_back({"0", "kept"});
      for (size_t i = 0; i < 7; ++i) {
        const bool bad = std::find(c.refused.begin(), c.refused.end(), i) != c.refused.end();
        values.push_back(Int(bad && i == 2 ? 1 : static_cast<int64_t>(i + 1)));
        values.push_back(bad ? text(i) : Text(std::string(1, 'a' + i)));
        if (!bad) expected.push_back({std::to_string(i + 1), std::string(1, 'a' + i)});
      }
      const int loadsBefore = Loads();
      const auto outcomes = Batch(*conn_, "insert into t (k, s) values (?, ?)", values, 2);
      EXPECT_EQ(Loads(), loadsBefore + 1);
      ASSERT_EQ(outcomes.size(), 7u);
      for (size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        const bool bad = std::find(c.refused.begin(), c.refused.end(), i) != c.refused.end();
        EXPECT_EQ(outcomes[i].ok(), !bad) << outcomes[i].message;
        if (bad) {
          EXPECT_EQ(outcomes[i].scope, FailureScope::Row);
          EXPECT_FALSE(outcomes[i].message.empty());
        }
      }
      if (transaction) conn_->commit();
      EXPECT_EQ(Rows("select k, s from t order by k"), expected);
    }
}

// A value that its column would round ends the LOAD where the rows stream: what was sent is
// undone, and that row alone fails, wherever it stands in the batch.
TEST_F(MysqlLoad, AValueItsColumnWouldRoundEndsTheLoadAndFailsAlone) {
  for (size_t at : {0u, 2u, 4u}) {
    SCOPED_TRACE(at);
    Exec("drop table if exists t");
    Exec("create table t (k int primary key, d decimal(6,2)) engine=InnoDB");
    std::vector<Value> values;
    for (size_t i = 0; i < 5; ++i) {
      values.push_back(Int(static_cast<int64_t>(i)));
      values.push_back(Dec(i == at ? "1.234" : "1.23"));
    }
    const int loadsBefore = Loads();
    const auto outcomes = Batch(*conn_, "insert into t (k, d) values (?, ?)", values, 2);
    EXPECT_EQ(Loads(), loadsBefore + 1);
    ASSERT_EQ(outcomes.size(), 5u);
    for (size_t i = 0; i < outcomes.size(); ++i)
      EXPECT_EQ(outcomes[i].ok(), i != at) << i << ": " << outcomes[i].message;
    EXPECT_EQ(outcomes[at].scope, FailureScope::Row);
    EXPECT_EQ(Rows("select count(*), min(d), max(d) from t")[0],
              (std::vector<std::string>{"4", "1.23", "1.23"}));
  }
}

// A LOAD larger than one array, refused in two of its arrays: the replay finds each refused
// row, and a batch that stops at its first refusal writes only the rows before it.
TEST_F(MysqlLoad, ALargeLoadIsReplayedInPartsUpToWhereItEnds) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stops at its first refusal" : "goes on");
    Exec("drop table if exists t");
    Exec("create table t (k int primary key, s varchar(5)) engine=InnoDB");
    std::vector<Value> values;
    for (int i = 0; i < 600; ++i) {
      values.push_back(Int(i == 10 ? 1 : i));
      values.push_back(Text(i == 400 ? "far too long" : "v"));
    }
    auto insert = conn_->createStatement();
    insert->prepare("insert into t (k, s) values (?, ?)");
    std::vector<driver::BatchOutcome> outcomes;
    const int loadsBefore = Loads();
    insert->executeBatch(driver::ParamRows{values, 2, stop}, outcomes);
    EXPECT_EQ(Loads(), loadsBefore + 1);
    ASSERT_EQ(outcomes.size(), stop ? 11u : 600u);
    for (size_t i = 0; i < outcomes.size(); ++i)
      EXPECT_EQ(outcomes[i].ok(), i != 10 && i != 400) << i << ": " << outcomes[i].message;
    EXPECT_EQ(Rows("select count(*), count(distinct k) from t")[0],
              (std::vector<std::string>{stop ? "10" : "598", stop ? "10" : "598"}));
  }
}

// What keeps the insert: a value whose text the column would read otherwise, a column the
// text cannot reach exactly, a text that is more than a column list of placeholders, a
// table that cannot undo a refused batch.
TEST_F(MysqlLoad, OnlyWhatTheTextCarriesExactlyGoesByLoad) {
  struct Case {
    const char* name;
    const char* ddl;
    const char* insert;
    std::vector<Value> row;  // sent twice, with keys 1 and 2
    bool load;
  };
  const std::vector<Case> cases = {
      {"integer into varchar",
       "(k int primary key, v varchar(20)) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Int(42)},
       true},
      {"double into decimal",
       "(k int primary key, v decimal(10,2)) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Dbl(0.5)},
       false},
      {"double into float",
       "(k int primary key, v float) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Dbl(0.5)},
       false},
      {"date into varchar",
       "(k int primary key, v varchar(20)) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Day(2024, 1, 2)},
       false},
      {"bytes into text",
       "(k int primary key, v text) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Bin("ab")},
       false},
      {"text into latin1",
       "(k int primary key, v varchar(9) character set latin1) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Text("é")},
       false},
      {"integer into bit",
       "(k int primary key, v bit(8)) engine=InnoDB",
       "insert into t (k, v) values (?, ?)",
       {Int(5)},
       false},
      {"an expression",
       "(k int primary key, v int) engine=InnoDB",
       "insert into t (k, v) values (?, ? + 1)",
       {Int(5)},
       false},
      {"a constant column",
       "(k int primary key, v int, w int) engine=InnoDB",
       "insert into t (k, w, v) values (?, 7, ?)",
       {Int(5)},
       false},
      {"no column list",
       "(k int primary key, v int) engine=InnoDB",
       "insert into t values (?, ?)",
       {Int(5)},
       false},
      {"MyISAM",
       "(k int primary key, v int) engine=MyISAM",
       "insert into t (k, v) values (?, ?)",
       {Int(5)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("drop table if exists t");
    Exec(std::string("create table t ") + c.ddl);
    std::vector<Value> values;
    for (int key : {1, 2}) {
      values.push_back(Int(key));
      for (const Value& v : c.row) values.push_back(v);
    }
    const int loadsBefore = Loads();
    const auto outcomes = Batch(*conn_, c.insert, values, 1 + c.row.size());
    EXPECT_EQ(Loads(), loadsBefore + (c.load ? 1 : 0));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].ok() && outcomes[1].ok()) << outcomes[0].message;
    EXPECT_EQ(Rows("select count(*) from t")[0][0], "2");
  }
}

TEST_F(MysqlLoad, AServerAskingForAFileOutsideABatchGetsNone) {
  Exec("create table t (line text) engine=InnoDB");
  EXPECT_THROW(Exec("load data local infile '/etc/passwd' into table t"), DatabaseError);
  EXPECT_EQ(Rows("select count(*) from t")[0][0], "0");
}

}  // namespace
}  // namespace tarlic::test
