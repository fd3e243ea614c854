// A PostgreSQL batch that stops at its first refusal, on each of its paths: COPY runs (the
// refusal in a later run, in a later piece of a run, on the first row, a value that does not
// convert, a foreign key that COPY checks only at its end), the pipeline, the set-based
// update and deletes. Each must leave the outcomes and the table that rows run one by one
// up to the refusal leave: the rows before it written under the connection's transaction
// model, the refused row last, nothing after it; a later row that would be refused too
// shows that the batch did not go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostgresFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;
using Table = std::vector<std::vector<std::string>>;

enum class Path { Copy, Pipeline, SetUpdate, Delete };
enum class Refusal {
  Check,       // the server refuses the row's value (23514)
  Value,       // the value is no integer: the driver refuses it before the server sees it
  ForeignKey,  // a reference that fails: checked by COPY only once all its rows are in
};

struct Case {
  const char* name;
  Path path;
  int rows;
  int refused;  // the row that ends the batch
  Refusal how;
  int later;  // a row after it that the server would refuse too (-1: none)
};

const char* Sql(Path path) {
  switch (path) {
    case Path::Copy:
      return "insert into t (id, v, p) values (?, ?, ?)";
    case Path::Pipeline:
      return "insert into t (id, v, p) values (?, ? + 0, ?)";
    case Path::SetUpdate:
      // As the mover writes it, which the set-based update takes.
      return "update t set\r\nv = ?\r\nwhere (id = ?)";
    case Path::Delete:
      return "delete from t where id = ?";
  }
  return "";
}

class PostgresStopAtRefusal : public PostgresFixture {
 protected:
  // The table of the case: t holds the rows an update or a delete meets; a delete is
  // refused where a child row still refers to its row.
  void MakeTables(const Case& c) {
    Exec("drop table if exists c");
    Exec("drop table if exists t");
    Exec("drop table if exists parents");
    Exec("create table parents (id integer primary key)");
    Exec("insert into parents values (1)");
    Exec(
        "create table t (id integer primary key, v integer not null,"
        " p integer references parents, constraint no_sevens check (v % 10 <> 7))");
    if (c.path == Path::SetUpdate || c.path == Path::Delete)
      Exec("insert into t (id, v) select g, 0 from generate_series(0, " +
           std::to_string(c.rows - 1) + ") g");
    if (c.path == Path::Delete) {
      Exec("create table c (tid integer references t)");
      Exec("insert into c values (" + std::to_string(c.refused) + ")");
      if (c.later >= 0) Exec("insert into c values (" + std::to_string(c.later) + ")");
    }
  }

  // Row r writes v = 10r + 1; the refused and the later row carry what refuses them.
  static std::vector<Value> Values(const Case& c) {
    std::vector<Value> values;
    for (int r = 0; r < c.rows; ++r) {
      const bool refused = r == c.refused, later = r == c.later;
      Value v = Int(10 * r + ((refused && c.how == Refusal::Check) || later ? 7 : 1));
      if (refused && c.how == Refusal::Value) v = Text("abc");
      switch (c.path) {
        case Path::Copy:
        case Path::Pipeline:
          values.push_back(Int(r));
          values.push_back(v);
          values.push_back(refused && c.how == Refusal::ForeignKey ? Int(999) : Null());
          break;
        case Path::SetUpdate:
          values.push_back(v);
          values.push_back(Int(r));
          break;
        case Path::Delete:
          values.push_back(Int(r));
          break;
      }
    }
    return values;
  }

  static size_t Width(Path path) {
    return path == Path::Copy || path == Path::Pipeline ? 3 : path == Path::SetUpdate ? 2 : 1;
  }

  // The table before the batch, and after the rows up to the refused one.
  static Table Before(const Case& c) {
    Table table;
    if (c.path == Path::SetUpdate || c.path == Path::Delete)
      for (int r = 0; r < c.rows; ++r) table.push_back({std::to_string(r), "0"});
    return table;
  }
  static Table After(const Case& c) {
    Table table;
    for (int r = 0; r < c.rows; ++r) {
      const bool run = r < c.refused;
      const std::string id = std::to_string(r), written = std::to_string(10 * r + 1);
      switch (c.path) {
        case Path::Copy:
        case Path::Pipeline:
          if (run) table.push_back({id, written});
          break;
        case Path::SetUpdate:
          table.push_back({id, run ? written : "0"});
          break;
        case Path::Delete:
          if (!run) table.push_back({id, "0"});
          break;
      }
    }
    return table;
  }

  static std::vector<std::string> Outcomes(const Case& c) {
    std::vector<std::string> outcomes(static_cast<size_t>(c.refused), "1");
    outcomes.push_back(c.how == Refusal::Check        ? "23514"
                       : c.how == Refusal::ForeignKey ? "23503"
                                                      : "");
    return outcomes;
  }
};

TEST_F(PostgresStopAtRefusal, EachPathEndsAtTheFirstRefusalWithOnlyTheRowsBeforeItWritten) {
  // A COPY run takes 16384 rows and goes out in pieces of 32 KiB (some 1800 of these rows);
  // the pipeline sends 256 rows at a time.
  const Case cases[] = {
      {"copy, refused in a later run", Path::Copy, 40000, 30000, Refusal::Check, 30001},
      {"copy, refused in a later piece", Path::Copy, 8000, 5000, Refusal::Check, 5001},
      {"copy, the first row refused", Path::Copy, 600, 0, Refusal::Check, 1},
      {"copy, a value that does not convert mid-run", Path::Copy, 8000, 5000, Refusal::Value, 5001},
      // COPY meets the check first; the run up to it then fails at its end on the reference,
      // which only the rows one by one place.
      {"copy, a reference before a refused row", Path::Copy, 8000, 3000, Refusal::ForeignKey, 5000},
      {"copy, a reference alone", Path::Copy, 8000, 3000, Refusal::ForeignKey, -1},
      {"pipeline, refused in a later chunk", Path::Pipeline, 600, 300, Refusal::Check, 301},
      {"pipeline, a value that does not convert", Path::Pipeline, 600, 300, Refusal::Value, 301},
      {"set-based update, refused mid-batch", Path::SetUpdate, 600, 300, Refusal::Check, 301},
      {"set-based update, a value that does not convert", Path::SetUpdate, 600, 300, Refusal::Value,
       301},
      {"delete, refused mid-batch", Path::Delete, 600, 300, Refusal::ForeignKey, 301},
  };
  const char* dump = "select id, v from t order by id";
  for (const Case& c : cases) {
    for (bool inTransaction : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inTransaction ? ", in a transaction" : ", autocommit"));
      MakeTables(c);
      const std::vector<Value> values = Values(c);
      auto st = conn_->createStatement();
      st->prepare(Sql(c.path));
      if (inTransaction) conn_->startTransaction();
      std::vector<BatchOutcome> outcomes;
      st->executeBatch(ParamRows{values, Width(c.path), true}, outcomes);
      EXPECT_EQ(Summary(outcomes), Outcomes(c));
      auto other = Open();
      Table expected = After(c);
      if (inTransaction) {
        // The rows stay in the caller's transaction, uncommitted, and it goes on.
        ASSERT_TRUE(conn_->inTransaction());
        EXPECT_EQ(Rows(dump, other.get()), Before(c));
        EXPECT_EQ(Exec("insert into t (id, v) values (-1, 1)"), 1);
        conn_->commit();
        expected.insert(expected.begin(), {"-1", "1"});
      } else {
        EXPECT_FALSE(conn_->inTransaction());
      }
      EXPECT_EQ(Rows(dump, other.get()), expected);
    }
  }
}

}  // namespace
}  // namespace tarlic::test
