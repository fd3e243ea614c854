// Transactions and refused rows: a row the server refuses inside an explicit transaction
// leaves the transaction going (the rows before and after it land), rows affected are
// the server's count, each failure has the scope its SQLSTATE gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "PostgresFixture.h"

namespace tarlic::test {
namespace {

using PostgresTransactions = PostgresFixture;
using Table = std::vector<std::vector<std::string>>;

TEST_F(PostgresTransactions, ARefusedRowLeavesTheTransactionGoing) {
  Exec("create table t (id int primary key, v int check (v >= 0))");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t values (?, ?)");
  conn_->startTransaction();
  EXPECT_TRUE(conn_->inTransaction());
  std::vector<Value> row(2);
  struct Attempt {
    int id, v;
    const char* sqlState;  // empty: lands
  };
  for (const Attempt& a :
       {Attempt{1, 1, ""}, Attempt{1, 2, "23505"}, Attempt{2, -1, "23514"}, Attempt{3, 3, ""}}) {
    row[0].setInt(a.id);
    row[1].setInt(a.v);
    if (*a.sqlState == '\0') {
      EXPECT_EQ(insert->execute(row), 1);
      continue;
    }
    try {
      insert->execute(row);
      ADD_FAILURE() << "row " << a.id << " landed";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.sqlState(), a.sqlState);
      EXPECT_EQ(e.scope(), FailureScope::Row);
    }
    EXPECT_TRUE(conn_->inTransaction());
  }
  // A statement the server cannot prepare does not end the transaction either.
  EXPECT_THROW(Exec("insert into no_such_table values (1)"), DatabaseError);
  conn_->commit();
  EXPECT_FALSE(conn_->inTransaction());
  EXPECT_EQ(Rows("select id, v from t order by id"), (Table{{"1", "1"}, {"3", "3"}}));

  // The same through a batch, and a rollback takes every row of it back.
  std::vector<Value> values(6);
  for (int i = 0; i < 3; ++i) values[static_cast<size_t>(2 * i)].setInt(10 + i);
  values[1].setInt(1);
  values[3].setInt(-1);
  values[5].setInt(1);
  std::vector<driver::BatchOutcome> outcomes;
  conn_->startTransaction();
  insert->executeBatch({values, 2}, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].ok());
  EXPECT_FALSE(outcomes[1].ok());
  EXPECT_EQ(outcomes[1].sqlState, "23514");
  EXPECT_TRUE(outcomes[2].ok());
  EXPECT_EQ(Rows("select count(*) from t"), (Table{{"4"}}));
  conn_->rollback();
  EXPECT_EQ(Rows("select count(*) from t"), (Table{{"2"}}));
}

TEST_F(PostgresTransactions, RowsAffectedAreTheServersCount) {
  Exec("create table t (id int, v int)");
  EXPECT_EQ(Exec("insert into t values (1, 0), (2, 0), (2, 0)"), 3);
  auto update = conn_->createStatement();
  update->prepare("update t set v = v + 1 where id = ?");
  Value id;
  for (const auto& [key, rows] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 0}}) {
    id.setInt(key);
    EXPECT_EQ(update->execute(std::span(&id, 1)), rows) << key;
  }
  conn_->startTransaction();
  id.setInt(2);
  EXPECT_EQ(update->execute(std::span(&id, 1)), 2);  // under a savepoint: the same count
  conn_->commit();
  EXPECT_EQ(Exec("delete from t"), 3);
  EXPECT_EQ(Exec("create table u (a int)"), 0);
}

TEST_F(PostgresTransactions, ACommitOfAnAbortedTransactionFails) {
  Exec("create table t (id int)");
  conn_->startTransaction();
  Exec("insert into t values (1)");
  // A query failing at run time is not under a savepoint: the server aborts the
  // transaction, and a commit must not report its rows as saved.
  EXPECT_THROW(Rows("select 1 / (id - 1) from t"), DatabaseError);
  try {
    conn_->commit();
    ADD_FAILURE() << "the commit of an aborted transaction succeeded";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.scope(), FailureScope::Object);
  }
  EXPECT_FALSE(conn_->inTransaction());
  EXPECT_EQ(Rows("select count(*) from t"), (Table{{"0"}}));

  // The same when the script commits with a statement of its own.
  Exec("begin");
  Exec("insert into t values (1)");
  EXPECT_THROW(Rows("select 1 / (id - 1) from t"), DatabaseError);
  EXPECT_THROW(Exec("commit"), DatabaseError);
  EXPECT_FALSE(conn_->inTransaction());
  EXPECT_EQ(Rows("select count(*) from t"), (Table{{"0"}}));
}

TEST_F(PostgresTransactions, FailuresHaveTheScopeTheirSqlStateGives) {
  Exec("create table t (id int primary key, name varchar(3))");
  // Roles belong to the whole cluster: one of this test's own.
  const std::string reader = db_->name() + "_reader";
  Exec("create role " + reader);
  Exec("insert into t values (1, 'a')");
  auto scopeOf = [&](const std::string& sql) {
    try {
      Exec(sql);
    } catch (const ConnectionLost&) {
      return std::string("connection");
    } catch (const DatabaseError& e) {
      return e.sqlState() + (e.scope() == FailureScope::Row ? " row" : " object");
    }
    return std::string("ran");
  };
  EXPECT_EQ(scopeOf("insert into t values (1, 'b')"), "23505 row");
  EXPECT_EQ(scopeOf("insert into t values (2, 'long')"), "22001 row");
  EXPECT_EQ(scopeOf("insert into t values (null, 'b')"), "23502 row");
  EXPECT_EQ(scopeOf("insert into missing values (1)"), "42P01 object");
  EXPECT_EQ(scopeOf("set role " + reader + "; insert into t values (3, 'c')"), "42601 object");
  Exec("set role " + reader);
  EXPECT_EQ(scopeOf("insert into t values (3, 'c')"), "42501 object");
  Exec("reset role");
  Exec("drop role " + reader);

  // The connection killed under a statement: ConnectionLost.
  auto other = Open();
  const auto pid = Rows("select pg_backend_pid()")[0][0];
  Exec("select pg_terminate_backend(" + pid + ")", other.get());
  EXPECT_EQ(scopeOf("insert into t values (4, 'd')"), "connection");
}

TEST_F(PostgresTransactions, ACursorStaysReadableWhileTheConnectionRunsOtherStatements) {
  Exec("create table t (id int)");
  Exec("insert into t select generate_series(1, 5000)");
  auto select = conn_->createStatement();
  select->prepare("select id from t order by id");
  select->execute({});
  std::vector<Value> row(1);
  ASSERT_TRUE(select->fetch(row));
  EXPECT_EQ(row[0].asInt(), 1);
  // Another statement on the same connection while rows are still arriving.
  EXPECT_EQ(Exec("insert into t values (0)"), 1);
  int64_t expected = 2, count = 1;
  while (select->fetch(row)) {
    EXPECT_EQ(row[0].asInt(), expected++);
    ++count;
  }
  EXPECT_EQ(count, 5000);
  // Nor does a commit cut it short: every row still arrives.
  conn_->startTransaction();
  select->execute({});
  ASSERT_TRUE(select->fetch(row));
  conn_->commit();
  count = 1;
  while (select->fetch(row)) ++count;
  EXPECT_EQ(count, 5001);

  // A cursor closed early leaves the connection usable.
  select->execute({});
  ASSERT_TRUE(select->fetch(row));
  select->closeCursor();
  EXPECT_EQ(Rows("select count(*) from t"), (Table{{"5001"}}));
}

// The resident memory of this process, in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
#define TARLIC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARLIC_ASAN 1
#endif
#endif

TEST_F(PostgresTransactions, ALargeResultIsReadWithFlatMemory) {
#ifdef TARLIC_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
  // 300 MB of rows: held at once they would show in the process's memory.
  auto select = conn_->createStatement();
  select->prepare("select i, repeat('x', 1000) from generate_series(1, 300000) i");
  select->execute({});
  std::vector<Value> row(2);
  const int64_t before = ResidentBytes();
  int64_t peak = before, rows = 0;
  while (select->fetch(row)) {
    if (++rows % 10000 == 0) peak = std::max(peak, ResidentBytes());
    ASSERT_EQ(row[0].asInt(), rows);
  }
  EXPECT_EQ(rows, 300000);
  EXPECT_LT(peak - before, int64_t{64} << 20);
}

}  // namespace
}  // namespace tarlic::test
