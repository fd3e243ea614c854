// Append-update from SQLite into PostgreSQL through the real executable, in batches and row
// by row (TARLIC_BATCH_ROWS=1): the same move report, problem lines and table, whether the
// driver runs a batch's updates as one set-based statement or, where a trigger rules that
// out, through the pipeline, and whether the rows that updated nothing are appended by COPY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PostgresFixture.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "Values.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {
namespace {

struct KeyedRow {
  int id;
  const char* name;
};

// One move: the destination's definition and rows before it, the source rows in order, what
// the row-by-row move reports, and the rows per batch of the batched one.
struct Case {
  const char* name;
  std::vector<std::string> setup;  // after "create table t (id integer primary key, name ...)"
  std::vector<KeyedRow> before;
  std::vector<KeyedRow> source;
  int appended, updated, problems;
  int commitCount;
};

// TARLIC_BATCH_ROWS for the runs made while it lives.
class BatchRowsEnv {
 public:
  explicit BatchRowsEnv(int rows) { setenv("TARLIC_BATCH_ROWS", std::to_string(rows).c_str(), 1); }
  ~BatchRowsEnv() { unsetenv("TARLIC_BATCH_ROWS"); }
};

class PostgresAppendUpdateMove : public PostgresFixture {
 protected:
  void MakeSource(const std::vector<KeyedRow>& rows) {
    driver::ConnectParams params;
    params.protocol = "sqlite-3";
    params.database = dir_.File("src" + std::to_string(++sources_) + ".db");
    params.properties = {{"create", "true"}};
    source_ = params.database;
    auto sqlite = driver::OpenSqliteConnection(params);
    auto create = sqlite->createStatement();
    // The source keeps its order in a column of its own: keys may repeat.
    create->prepare("create table S (SEQ integer primary key, ID integer, NAME varchar(20))");
    create->execute({});
    auto insert = sqlite->createStatement();
    insert->prepare("insert into S values (?, ?, ?)");
    for (size_t i = 0; i < rows.size(); ++i)
      insert->execute(Row{Int(static_cast<int64_t>(i)), Int(rows[i].id), Text(rows[i].name)});
  }

  void MakeDestination(const Case& c) {
    Exec("drop table if exists t");
    Exec("create table t (id integer primary key, name varchar(20) check (name <> 'bad'))");
    for (const std::string& sql : c.setup) Exec(sql);
    for (const KeyedRow& r : c.before)
      Exec("insert into t values (" + std::to_string(r.id) + ", '" + r.name + "')");
  }

  // The report lines of the move (its time left out) and the table after it.
  std::vector<std::string> Move(const Case& c, int batchRows) {
    MakeDestination(c);
    const BatchRowsEnv env(batchRows);
    const RunResult run =
        RunScriptIn(TARLIC_BINARY, dir_,
                    "Connect1 \"zdbc:sqlite-3:///" + source_ + "\";\nConnect2 \"" + db_->Url() +
                        "\";\nCommitCount " + std::to_string(c.commitCount) +
                        ";\nSelect1 \"select ID, NAME from S order by SEQ\";\n"
                        "BatchMove1 t \"\" batAppendUpdate off off;\n");
    EXPECT_EQ(run.exitCode, c.problems > 0 ? 2 : 0) << run.log;
    std::vector<std::string> out;
    bool inReport = false;
    for (const std::string& line : run.lines) {
      if (Contains(line, "AppendCount")) inReport = true;
      if (Contains(line, "FINISH TIME")) break;
      if (inReport && !line.empty() && !Contains(line, "Time         :")) out.push_back(line);
    }
    for (const auto& row : Rows("select id, name from t order by id"))
      out.push_back(row[0] + "|" + row[1]);
    return out;
  }

  ScratchDir dir_;
  std::string source_;
  int sources_ = 0;
};

std::vector<KeyedRow> Numbered(int from, int to, const char* name) {
  std::vector<KeyedRow> rows;
  for (int id = from; id <= to; ++id) rows.push_back({id, name});
  return rows;
}

std::vector<Case> Cases() {
  std::vector<KeyedRow> evens;
  for (int id = 2; id <= 12; id += 2) evens.push_back({id, "old"});
  // Batches of 4 within commits of 5 (keys 1-4, 5, 6-9, 10, 11-12): refused rows at the
  // first (1, an insert) and the last (4, an update) place of a batch, in its middle (7, an
  // insert) and at the end of the move (12, an update).
  std::vector<KeyedRow> refused = Numbered(1, 12, "new");
  for (int place : {1, 4, 7, 12}) refused[place - 1].name = "bad";
  const std::string skipTwo =
      "create or replace function skip_two() returns trigger language plpgsql as $$ begin"
      " if new.id = 2 then return null; end if; return new; end $$";
  const std::string shout =
      "create or replace function shout() returns trigger language plpgsql as $$ begin"
      " new.name := upper(new.name); return new; end $$";
  return {
      {"half present, refused rows at every place of a batch", {}, evens, refused, 4, 4, 4, 5},
      {"updates that change nothing visible",
       {},
       {{1, "same"}, {2, "same"}},
       {{1, "same"}, {2, "other"}, {3, "new"}, {4, "new"}},
       2,
       2,
       0,
       100},
      {"a key repeated within a batch",
       {},
       {{2, "old"}},
       {{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}, {2, "e"}, {4, "f"}},
       3,
       3,
       0,
       100},
      {"an update trigger that changes the row",
       {shout, "create trigger t_shout before update on t for each row execute function shout()"},
       evens,
       Numbered(1, 8, "new"),
       4,
       4,
       0,
       100},
      // Row by row the update of 2 meets no row, so its insert meets the key already there.
      {"an update trigger that keeps a row as it is",
       {skipTwo,
        "create trigger t_skip before update on t for each row execute function skip_two()"},
       evens,
       Numbered(1, 8, "new"),
       4,
       3,
       1,
       100},
  };
}

TEST_F(PostgresAppendUpdateMove, BatchesLeaveWhatRowByRowLeaves) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    MakeSource(c.source);
    const std::vector<std::string> rowByRow = Move(c, 1);
    const std::vector<std::string> expected = {"AppendCount  : " + std::to_string(c.appended),
                                               "UpdateCount  : " + std::to_string(c.updated),
                                               "DeleteCount  : 0",
                                               "ProblemCount : " + std::to_string(c.problems)};
    ASSERT_GE(rowByRow.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rowByRow.begin(), rowByRow.begin() + 4), expected);
    for (int batchRows : {4, 1024}) {
      SCOPED_TRACE("rows per batch " + std::to_string(batchRows));
      EXPECT_EQ(Move(c, batchRows), rowByRow);
    }
  }
}

}  // namespace
}  // namespace tarlic::test
