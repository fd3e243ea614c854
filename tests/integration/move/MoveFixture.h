// The batch mover on real databases: a fresh SQLite or embedded Firebird file per database
// per test, a ZeosLib cursor as the source and the destination dataset set up as the data
// module sets it up ("select * from T where (1 = 2)", key fields given), and a TDBAMove
// configured as a connection slot configures it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDir.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"
#include "move/AccessMover.h"

namespace tarlic::test {

// What differs between the servers: the protocol and the column types of the test tables.
struct Backend {
  const char* name;
  const char* protocol;
  const char* extension;
  const char* bigInt;
  const char* money;  // 18 digits, 4 places
  const char* floating;
  const char* date;
  const char* time;
  const char* timestamp;
  const char* oneByteText;  // 40 characters in a one-byte character set where there is one
  const char* utf8Text;     // 40 characters
  const char* textBlob;
  const char* binaryBlob;
  const char* boolean;
};

inline const Backend kSqlite{"SQLite",      "sqlite-3", ".db",  "BIGINT",    "NUMERIC(18,4)",
                             "DOUBLE",      "DATE",     "TIME", "TIMESTAMP", "VARCHAR(40)",
                             "VARCHAR(40)", "TEXT",     "BLOB", "BOOLEAN"};
inline const Backend kFirebird{"Firebird",
                               "firebird-3.0",
                               ".fdb",
                               "BIGINT",
                               "NUMERIC(18,4)",
                               "DOUBLE PRECISION",
                               "DATE",
                               "TIME",
                               "TIMESTAMP",
                               "VARCHAR(40) CHARACTER SET WIN1251",
                               "VARCHAR(40) CHARACTER SET UTF8",
                               "BLOB SUB_TYPE TEXT",
                               "BLOB SUB_TYPE 0",
                               "BOOLEAN"};

// One database file reached through the ZeosLib access class.
class TestDb {
 public:
  TestDb(const ScratchDir& dir, const Backend& backend, const std::string& name)
      : url_(std::string("zdbc:") + backend.protocol + "://" + "/" +
             dir.File(name + backend.extension) + "?UID=SYSDBA;PWD=masterkey;create=true") {
    connection_ = Open();
  }

  // Another connection to the same database, to see what has been committed.
  std::unique_ptr<TCustomConnection> Open() const {
    auto connection = TZAccess::Class()->CreateConnection(url_);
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
  std::string url_;
  std::unique_ptr<TCustomConnection> connection_;
};

// The mover's protected steps, opened up for the tests that watch them.
class ProbeMove : public TDBAMove {
 public:
  using TDBMove::FieldPairs;
  // Called after every commit the mover makes, with the number of commits so far.
  std::function<void(int)> OnCommit;
  // Called before each statement runs, with its record.
  std::function<void(const TUpdateRec&)> OnExecute;
  int Commits = 0;

 protected:
  void EndTransaction(bool commit) override {
    TDBAMove::EndTransaction(commit);
    if (!commit) return;
    ++Commits;
    if (OnCommit) OnCommit(Commits);
  }
  int64_t ExecuteUpdate(TUpdateRec& rec) override {
    if (OnExecute) OnExecute(rec);
    return TDBAMove::ExecuteUpdate(rec);
  }
};

inline std::string BackendName(const ::testing::TestParamInfo<const Backend*>& info) {
  return info.param->name;
}

// A source and a destination database of one server kind, and a mover between them.
class MoveTest : public ::testing::TestWithParam<const Backend*> {
 protected:
  MoveTest() : src_(dir_, *GetParam(), "source"), dst_(dir_, *GetParam(), "dest") {
    mover_.CommitCount = 100;
    mover_.UseSQL = true;
  }

  // Points the mover as a BatchMove does: source query, destination table, its key.
  void Point(std::string_view select, std::string_view table,
             std::vector<std::string> keys = {"ID"}) {
    source_ = src_.Cursor(select);
    dest_ = dst_.Cursor("select * from " + std::string(table) + " where (1 = 2)");
    mover_.Reset();
    mover_.Source = source_.get();
    mover_.Destination = dest_.get();
    mover_.KeyFields = std::move(keys);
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

  ScratchDir dir_;
  TestDb src_;
  TestDb dst_;
  std::unique_ptr<TDataSet> source_;
  std::unique_ptr<TDataSet> dest_;
  ProbeMove mover_;
};

}  // namespace tarlic::test
