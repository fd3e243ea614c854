// A select without parameters is read through COPY TO STDOUT in binary format; every other
// query row by row. Both paths must give the same values, the same NULLs, the same
// unreadable rows and the same failures, so each case here runs a query once as it is and
// once with a parameter that leaves its rows alike (which keeps it on the row path).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PostgresFixture.h"
#include "Values.h"
#include "util/Interrupt.h"

namespace tarlic::test {
namespace {

using PostgresCopyRead = PostgresFixture;

// Every row a query gives, one line each: each value with its type, "<null>" for NULL,
// and a row that cannot be read as "unreadable: " and its message; the failure that ends
// the rows as "failed <SQLSTATE>: " and its message.
std::vector<std::string> Read(driver::Statement& st, const std::vector<Value>& params = {}) {
  std::vector<std::string> lines;
  try {
    st.execute(params);
  } catch (const DatabaseError& e) {
    lines.push_back("failed " + e.sqlState() + ": " + e.what());
    return lines;
  }
  std::vector<Value> row(st.columns().size());
  while (true) {
    std::string line;
    try {
      if (!st.fetch(row)) break;
    } catch (const ConversionError& e) {
      line = std::string("unreadable: ") + e.what() + " |";
    } catch (const DatabaseError& e) {
      lines.push_back("failed " + e.sqlState() + ": " + e.what());
      EXPECT_FALSE(st.fetch(row)) << "a failed cursor is at its end";
      break;
    }
    for (const Value& v : row)
      line += v.isNull() ? " <null>"
                         : " " + std::to_string(static_cast<int>(v.type())) + ":" + v.asText();
    lines.push_back(line);
  }
  return lines;
}

// The last text the server was given on the connection whose backend is `pid`.
std::string LastQueryOf(int64_t pid, std::unique_ptr<driver::Connection>& other) {
  auto st = other->createStatement();
  st->prepare("select query from pg_stat_activity where pid = " + std::to_string(pid));
  st->execute({});
  std::vector<Value> row(1);
  if (!st->fetch(row)) return "(no such backend)";
  return row[0].asText();
}

class CopyReadPaths : public PostgresCopyRead {
 protected:
  void SetUp() override {
    PostgresCopyRead::SetUp();
    other_ = Open();
    auto st = conn_->createStatement();
    st->prepare("select pg_backend_pid()");
    st->execute({});
    std::vector<Value> row(1);
    ASSERT_TRUE(st->fetch(row));
    pid_ = row[0].asInt();
  }
  void TearDown() override {
    other_.reset();
    PostgresCopyRead::TearDown();
  }
  bool ReadThroughCopy() { return LastQueryOf(pid_, other_).rfind("COPY (", 0) == 0; }
  // `sql` read as it is, through COPY, and with "and ? = 0" (given 0) added to its WHERE,
  // row by row: the lines of both.
  std::pair<std::vector<std::string>, std::vector<std::string>> BothPaths(const std::string& where,
                                                                          const std::string& rest) {
    auto copy = conn_->createStatement();
    copy->prepare(where + " where true" + rest);
    const std::vector<std::string> copied = Read(*copy);
    EXPECT_TRUE(ReadThroughCopy()) << where;
    auto rows = conn_->createStatement();
    rows->prepare(where + " where ? = 0" + rest);
    const std::vector<std::string> byRow = Read(*rows, {Int(0)});
    EXPECT_FALSE(ReadThroughCopy()) << where;
    return {copied, byRow};
  }

  std::unique_ptr<driver::Connection> other_;
  int64_t pid_ = 0;
};

TEST_F(CopyReadPaths, EveryTypeWithABinaryReaderGivesWhatTheRowPathGives) {
  Exec(
      "create table t (id int, b boolean, y bytea, c \"char\", n name, i8 bigint, i2 smallint, "
      "i4 integer, tx text, o oid, j json, f4 real, f8 double precision, bc char(4), "
      "vc varchar(20), d date, tm time(3), ts timestamp, tz timestamptz, nu numeric, "
      "n2 numeric(12,2), u uuid, jb jsonb)");
  Exec(
      "insert into t values "
      "(1, true, '\\x00ff5c27', 'x', 'a name', -9223372036854775808, -32768, 2147483647, "
      "'Grüße, 世界', 4294967295, '{\"b\": [1, 2.50]}', 0.1, 5e-324, 'ab', '', '0001-01-01', "
      "'23:59:59.999', '1899-12-31 00:00:00.000001', '2024-06-30 22:15:00.123456+02', "
      "-12345678901234567890.123456789012345678, 42, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', "
      "'{\"b\": 1, \"a\": null}'),"
      "(2, false, '', '\\001', '', 0, 0, 0, '', 0, 'null', 3.4028235e38, "
      "1.7976931348623157e308, '', ' x ', '9999-12-31', '00:00', '9999-12-31 23:59:59.999999', "
      "'1970-01-01 00:00:00+00', 0.000000000000000000000000000000000001, -0.01, "
      "'00000000-0000-0000-0000-000000000000', '[]'),"
      "(3, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
      "null, null, null, null, null, null, null, null),"
      // Values no program value holds: the row is unreadable on both paths alike.
      "(4, true, null, null, null, null, null, null, null, null, null, 'NaN', '-Infinity', "
      "null, null, 'infinity', null, '-infinity', null, 'NaN', null, null, null),"
      "(5, null, null, null, null, null, null, null, 'after', null, null, null, null, null, "
      "null, null, null, null, null, 1e39, null, null, null)");
  const auto [copied, byRow] = BothPaths("select * from t", " order by id");
  ASSERT_EQ(copied.size(), 5u);
  EXPECT_EQ(copied, byRow);
  EXPECT_NE(copied[3].find("unreadable: column d"), std::string::npos) << copied[3];
  EXPECT_NE(copied[4].find("unreadable: column nu"), std::string::npos) << copied[4];
  EXPECT_NE(copied[4].find("after"), std::string::npos) << copied[4];
}

TEST_F(CopyReadPaths, ManyRowsAndRowsLargerThanAMessageArriveWhole) {
  const auto [copied, byRow] = BothPaths(
      "select i, repeat(md5(i::text), i % 7 * 300) as s, i::numeric / 7 as q "
      "from generate_series(1, 20000) i",
      " order by i");
  ASSERT_EQ(copied.size(), 20000u);
  EXPECT_EQ(copied, byRow);
  // A single field of several megabytes.
  const auto [big, bigByRow] =
      BothPaths("select repeat('x', 5000000) || 'end' as s from generate_series(1, 2)", "");
  ASSERT_EQ(big.size(), 2u);
  EXPECT_EQ(big, bigByRow);
}

TEST_F(CopyReadPaths, AFailureInTheMiddleOfTheRowsEndsThemAlikeAndTheConnectionGoesOn) {
  const auto [copied, byRow] =
      BothPaths("select i, 100 / (i - 1000) as q from generate_series(1, 2000) i", "");
  ASSERT_EQ(copied.size(), 1000u);
  EXPECT_EQ(copied, byRow);
  EXPECT_EQ(copied.back().rfind("failed 22012: division by zero", 0), 0u) << copied.back();
  EXPECT_EQ(Rows("select 1"), (std::vector<std::vector<std::string>>{{"1"}}));
  // A failure before the first row fails the execute, on both paths.
  const auto [early, earlyByRow] =
      BothPaths("select 1 / (i - 1) as q from generate_series(1, 3) i", "");
  EXPECT_EQ(early, (std::vector<std::string>{"failed 22012: division by zero"}));
  EXPECT_EQ(early, earlyByRow);
}

TEST_F(CopyReadPaths, WhatCopyCannotCarryIsReadRowByRow) {
  struct Case {
    const char* sql;
    std::vector<Value> params;
  };
  const std::vector<Case> cases = {
      {"select i from generate_series(1, 3) i where i > ?", {Int(1)}},
      // A type without a binary reader makes the whole result text.
      {"select i, interval '1 day' * i from generate_series(1, 3) i", {}},
      {"select ';' as s", {}},
      {"values (1), (2)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto st = conn_->createStatement();
    st->prepare(c.sql);
    EXPECT_FALSE(Read(*st, c.params).empty());
    EXPECT_FALSE(ReadThroughCopy());
  }
  // Trailing semicolons and a comment on the last line still go through COPY.
  auto st = conn_->createStatement();
  st->prepare("select i from generate_series(1, 3) i -- three rows\n ;; ");
  EXPECT_EQ(Read(*st), (std::vector<std::string>{" 2:1", " 2:2", " 2:3"}));
  EXPECT_TRUE(ReadThroughCopy());
}

// COPY's rows carry no types: a table altered between prepare and execute must not be
// read with the readers of its old columns.
TEST_F(CopyReadPaths, ATableAlteredSincePrepareIsNotReadWithTheOldReaders) {
  Exec("create table t (v integer)");
  Exec("insert into t values (1)");
  auto copy = conn_->createStatement();
  copy->prepare("select v from t");
  auto rows = conn_->createStatement();
  rows->prepare("select v from t where ? = 0");
  Exec("alter table t alter column v type text");
  Exec("update t set v = 'abcd'");
  const std::vector<std::string> copied = Read(*copy);
  EXPECT_FALSE(ReadThroughCopy());
  EXPECT_EQ(copied, Read(*rows, {Int(0)}));
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0].rfind("failed 0A000: cached plan must not change result type", 0), 0u)
      << copied[0];
}

TEST_F(PostgresCopyRead, AnotherCommandInTheMiddleOfTheRowsLeavesThemReadable) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "commit" : "prepare again");
    auto st = conn_->createStatement();
    st->prepare("select i from generate_series(1, 50000) i");
    st->execute({});
    std::vector<Value> row(1);
    int64_t expected = 1;
    for (; expected <= 3; ++expected) {
      ASSERT_TRUE(st->fetch(row));
      EXPECT_EQ(row[0].asInt(), expected);
    }
    if (keep) {
      // Another statement on the connection: the rest is read into memory first.
      EXPECT_EQ(Rows("select 'between'"), (std::vector<std::vector<std::string>>{{"between"}}));
      while (st->fetch(row)) EXPECT_EQ(row[0].asInt(), expected++);
      EXPECT_EQ(expected, 50001);
    } else {
      // Preparing the statement anew drops the rest.
      st->prepare("select 'again'");
      EXPECT_EQ(Read(*st), (std::vector<std::string>{" 8:again"}));
    }
  }
  // The first row, read at execute, is still given after another command.
  auto st = conn_->createStatement();
  st->prepare("select i from generate_series(1, 2) i");
  st->execute({});
  EXPECT_EQ(Rows("select 'between'"), (std::vector<std::vector<std::string>>{{"between"}}));
  EXPECT_EQ(Read(*st).size(), 2u);
}

TEST_F(PostgresCopyRead, AStopSignalCancelsTheReadOnBothPaths) {
  // Rows that take the server a minute: the read is waiting on it when the signal comes.
  const std::string slow =
      "select i from generate_series(1, 1200) i, lateral (select pg_sleep(0.05 + 0 * i)) s "
      "where i > ";
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "COPY" : "row by row");
    auto st = conn_->createStatement();
    st->prepare(slow + (copy ? "0" : "?"));
    std::thread signal([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      RequestInterrupt(SIGINT);
    });
    const auto start = std::chrono::steady_clock::now();
    std::string state;
    std::vector<Value> row(1);
    try {
      st->execute(copy ? std::vector<Value>{} : std::vector<Value>{Int(0)});
      while (st->fetch(row)) {
      }
    } catch (const DatabaseError& e) {
      state = e.sqlState();
    }
    signal.join();
    ClearInterrupt();
    EXPECT_EQ(state, "57014");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(st->fetch(row));
    EXPECT_EQ(Rows("select 'still here'"), (std::vector<std::vector<std::string>>{{"still here"}}));
  }
}

}  // namespace
}  // namespace tarlic::test
