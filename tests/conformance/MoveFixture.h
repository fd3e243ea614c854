// The batch mover on real databases: a fresh source and destination database of the
// backend per test, a ZeosLib cursor as the source and the destination dataset set up as
// the data module sets it up ("select * from T where (1 = 2)", key fields given), and a
// TDBAMove configured as a connection slot configures it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "SettledMove.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"
#include "move/AccessMover.h"

namespace tarlic::test {

// One database of a backend, made for the test, reached through the ZeosLib access class.
class TestDb {
 public:
  TestDb() = default;
  TestDb(const ScratchDir& dir, const Backend& backend, std::string_view name) {
    Make(dir, backend, name);
  }

  void Make(const ScratchDir& dir, const Backend& backend, std::string_view name) {
    database_ = backend.Create(dir, name);
    connection_ = Open();
  }

  // Another connection to the same database, to see what has been committed.
  std::unique_ptr<TCustomConnection> Open() const {
    auto connection = TZAccess::Class()->CreateConnection(database_->Url());
    if (!connection) throw Error("the URL was not taken");
    return connection;
  }

  TCustomConnection* Connection() const { return connection_.get(); }

  // A forward-only ZeosLib query on this connection (or `on`), not yet open.
  std::unique_ptr<TDataSet> Cursor(std::string_view sql, TCustomConnection* on = nullptr) const {
    auto ds = TZAccess::Class()->CreateDataSet(on ? on : connection_.get(), dkCursor);
    TZAccess::Class()->SetCommandText(ds.get(), sql);
    return ds;
  }

  int64_t Exec(std::string_view sql) const {
    auto tool = TZAccess::Class()->CreateDataSet(connection_.get(), dkQuery);
    return TZAccess::Class()->ExecuteStatement(tool.get(), sql, nullptr, nullptr);
  }

  // Inserts rows through one prepared statement, one value per column.
  void Insert(std::string_view table, const std::vector<std::string>& columns,
              const std::vector<Row>& rows) const {
    std::string names, marks;
    for (const std::string& c : columns) {
      names += (names.empty() ? "" : ",") + c;
      marks += marks.empty() ? "?" : ",?";
    }
    auto insert = TZAccess::Class()->CreateDataSet(connection_.get(), dkQuery);
    insert->SetCommandText("insert into " + std::string(table) + " (" + names + ") values (" +
                           marks + ")");
    for (const Row& row : rows) {
      for (size_t c = 0; c < row.size(); ++c)
        insert->Params()[static_cast<int>(c)].SetValue(row[c]);
      insert->ExecSQL();
    }
  }

  // Every row of a query, values copied out.
  std::vector<Row> Rows(std::string_view sql, TCustomConnection* on = nullptr) const {
    auto cursor = Cursor(sql, on);
    cursor->Open();
    std::vector<Row> rows;
    for (; !cursor->Eof(); cursor->Next()) {
      Row row(static_cast<size_t>(cursor->FieldCount()));
      for (int c = 0; c < cursor->FieldCount(); ++c) row[c].assign(cursor->Fields(c).AsVariant());
      rows.push_back(std::move(row));
    }
    return rows;
  }

  int64_t Scalar(std::string_view sql, TCustomConnection* on = nullptr) const {
    const std::vector<Row> rows = Rows(sql, on);
    if (rows.empty() || rows[0].empty() || rows[0][0].isNull()) return -1;
    return rows[0][0].asInt();
  }

 private:
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<TCustomConnection> connection_;  // after database_: closes before it goes
};

// The mover's protected steps, opened up for the tests that watch them.
class ProbeMove : public SettledMove<> {
 public:
  using TDBMove::FieldPairs;
  // Called after every commit the mover makes, with the number of commits so far.
  std::function<void(int)> OnCommit;
  // Called before each statement runs, with its record; a move watched so runs row by
  // row, since a batch runs many rows' statements at once.
  std::function<void(const TUpdateRec&)> OnExecute;
  int Commits = 0;

 protected:
  void EndTransaction(bool commit) override {
    TDBAMove::EndTransaction(commit);
    if (!commit) return;
    ++Commits;
    if (OnCommit) OnCommit(Commits);
  }
  bool NativeBatch() override { return !OnExecute && TDBAMove::NativeBatch(); }
  void WriteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                  std::vector<driver::BatchOutcome>& outcomes) override {
    if (!OnExecute) return TDBAMove::WriteBatch(rec, rows, outcomes);
    outcomes.clear();
    for (size_t r = 0; r < rows.count(); ++r) {
      OnExecute(rec);
      TDBAMove::WriteBatch(rec, {rows.row(r), rows.width, rows.stopAtRefusal}, one_);
      outcomes.push_back(one_.at(0));
      if (!one_[0].ok() && (one_[0].scope != FailureScope::Row || rows.stopAtRefusal)) return;
    }
  }

 private:
  std::vector<driver::BatchOutcome> one_;
};

// One move of every row of `select` on `src` into `table` of `dst` (key ID) in `mode`, set
// up as a connection slot sets it up and run at once; its mover keeps the counts and
// problems.
struct PlainMove {
  PlainMove(const TestDb& src, const TestDb& dst, std::string_view select, std::string_view table,
            TBatchMode mode)
      : source(src.Cursor(select)),
        dest(dst.Cursor("select * from " + std::string(table) + " where (1 = 2)")) {
    mover.SetCommitCount(100);
    mover.SetUseSQL(true);
    mover.SetSource(source.get());
    mover.Target(dest.get(), {"ID"});
    mover.Settings.BatchMode = mode;
    mover.Execute();
  }

  std::unique_ptr<TDataSet> source;
  std::unique_ptr<TDataSet> dest;
  SettledMove<> mover;
};

// A source and a destination database of one backend, and a mover between them.
class MoveTest : public BackendTest {
 protected:
  MoveTest() {
    mover_.SetCommitCount(100);
    mover_.SetUseSQL(true);
  }

  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    src_.Make(dir_, B(), "source");
    dst_.Make(dir_, B(), "dest");
  }

  // The tables most cases move between: S (ID, NAME) in the source, T (ID primary key,
  // NAME) in the destination.
  void MakeNameTables() {
    src_.Exec("create table S (ID integer not null, NAME varchar(20))");
    dst_.Exec("create table T (ID integer not null primary key, NAME varchar(20))");
  }

  // Points the mover as a BatchMove does: source query, destination table, its key.
  void Point(std::string_view select, std::string_view table,
             std::vector<std::string> keys = {"ID"}) {
    source_ = src_.Cursor(select);
    dest_ = dst_.Cursor("select * from " + std::string(table) + " where (1 = 2)");
    mover_.Reset();
    mover_.SetSource(source_.get());
    mover_.Target(dest_.get(), std::move(keys));
  }

  // The message Execute raises; empty when it raises nothing.
  std::string ExecuteError() {
    try {
      mover_.Execute();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  TestDb src_;
  TestDb dst_;
  std::unique_ptr<TDataSet> source_;
  std::unique_ptr<TDataSet> dest_;
  ProbeMove mover_;
};

}  // namespace tarlic::test
