// The mover reading its source on a second thread while it writes, against the same move
// with the source read in turn: both must leave the same table, counts, problem lines,
// commits and error, whatever happens on either side (refused rows, a source that fails
// mid-read, a stop request, blobs, no rows at all). The source is a real SQLite or Firebird
// database behind a thin driver that counts the fetches made on another thread than the
// test's, to show that the second thread did the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchDir.h"
#include "SettledMove.h"
#include "access/AccessClass.h"
#include "access/DbxAccess.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"
#include "drivers/DriverRegistry.h"
#include "move/AccessMover.h"
#include "move/ReadAhead.h"
#include "util/Interrupt.h"

namespace tarlic::test {
namespace {

// --- a source driver that tells which thread fetches its rows ---

struct Watch {
  std::atomic<bool> active{false};
  std::atomic<int> fetched{0};
  std::atomic<int> elsewhere{0};  // rows fetched by a thread other than the test's
  int stopAt = 0;                 // a stop is requested as this row is fetched (0: none)
  std::thread::id test;
};
Watch g_watch;

class WatchedStatement : public driver::Statement {
 public:
  explicit WatchedStatement(std::unique_ptr<driver::Statement> inner) : inner_(std::move(inner)) {}
  void prepare(std::string_view sql) override { inner_->prepare(sql); }
  const std::vector<driver::ColumnInfo>& params() const override { return inner_->params(); }
  const std::vector<driver::ColumnInfo>& columns() const override { return inner_->columns(); }
  int64_t execute(std::span<const Value> params) override { return inner_->execute(params); }
  bool fetch(std::span<Value> row) override {
    const bool got = inner_->fetch(row);
    if (got && g_watch.active) {
      const int n = ++g_watch.fetched;
      if (std::this_thread::get_id() != g_watch.test) ++g_watch.elsewhere;
      if (n == g_watch.stopAt) RequestInterrupt(SIGINT);
    }
    return got;
  }
  void closeCursor() override { inner_->closeCursor(); }
  bool cursorOpen() const override { return inner_->cursorOpen(); }

 private:
  std::unique_ptr<driver::Statement> inner_;
};

class WatchedConnection : public driver::Connection {
 public:
  WatchedConnection(std::unique_ptr<driver::Connection> inner, std::string protocol)
      : inner_(std::move(inner)), protocol_(std::move(protocol)) {}
  std::unique_ptr<driver::Statement> createStatement() override {
    return std::make_unique<WatchedStatement>(inner_->createStatement());
  }
  void startTransaction() override { inner_->startTransaction(); }
  void commit() override { inner_->commit(); }
  void rollback() override { inner_->rollback(); }
  bool inTransaction() const override { return inner_->inTransaction(); }
  const std::string& protocol() const override { return protocol_; }
  TServerKind serverKind() const override { return inner_->serverKind(); }
  bool batchesNatively() const override { return inner_->batchesNatively(); }

 private:
  std::unique_ptr<driver::Connection> inner_;
  std::string protocol_;
};

void RegisterWatched(const char* protocol, const char* innerProtocol) {
  const driver::DriverEntry* inner = driver::FindDriver(innerProtocol);
  if (!inner) throw Error(std::string("no driver for ") + innerProtocol);
  driver::Opener open = inner->open;
  driver::DriverEntry entry{
      .name = "watched",
      .protocols = {protocol},
      .open =
          [open, innerProtocol](const driver::ConnectParams& params) {
            driver::ConnectParams plain = params;
            plain.protocol = innerProtocol;
            return std::unique_ptr<driver::Connection>(
                std::make_unique<WatchedConnection>(open(plain), params.protocol));
          },
      .serverKind = inner->serverKind,
      .can = inner->can};
  driver::RegisterDriver(std::move(entry));
}

// --- databases ---

struct Server {
  const char* name;
  const char* protocol;
  const char* extension;
  const char* blob;  // the column type of a blob
  // A select of the source's ID, NAME and DATA, and a fourth column that fails to compute
  // for the row whose SEQ is `failAt` (none fails for -1).
  std::string (*select)(int failAt);
};

std::string SqliteSelect(int failAt) {
  // json() refuses a malformed text: only the failing row holds one.
  return "select ID, NAME, DATA, json(case when SEQ = " + std::to_string(failAt) +
         " then 'x' else '{}' end) from S order by SEQ";
}
std::string FirebirdSelect(int failAt) {
  return "select ID, NAME, DATA, 1 / (SEQ - " + std::to_string(failAt) + ") from S order by SEQ";
}

const Server kSqlite{"SQLite", "sqlite-3", ".db", "blob", &SqliteSelect};
const Server kFirebird{"Firebird", "firebird-3.0", ".fdb", "blob sub_type 0", &FirebirdSelect};
const Server kWatchedSqlite{"WatchedSQLite", "watched-sqlite", ".db", "blob", &SqliteSelect};
const Server kWatchedFirebird{"WatchedFirebird", "watched-firebird", ".fdb", "blob sub_type 0",
                              &FirebirdSelect};

class Db {
 public:
  Db(const ScratchDir& dir, const Server& server, const std::string& name)
      : url_(std::string("zdbc:") + server.protocol + ":///" + dir.File(name + server.extension) +
             "?UID=SYSDBA;PWD=masterkey;create=true") {
    connection_ = Open();
  }
  std::unique_ptr<TCustomConnection> Open() const {
    auto connection = TZAccess::Class()->CreateConnection(url_);
    if (!connection) throw Error("the URL was not taken");
    return connection;
  }
  TCustomConnection* Connection() const { return connection_.get(); }
  std::unique_ptr<TDataSet> DataSet(std::string_view sql, TCustomConnection* on = nullptr) const {
    auto ds = TZAccess::Class()->CreateDataSet(on ? on : connection_.get(), dkQuery);
    TZAccess::Class()->SetCommandText(ds.get(), sql);
    return ds;
  }
  void Exec(std::string_view sql) const { DataSet(sql)->ExecSQL(); }
  // One line per row in key order, as another connection sees the table: "ID|NAME|DATA"
  // with DATA as its length and a checksum of its bytes.
  std::vector<std::string> Lines(std::string_view table) const {
    const std::unique_ptr<TCustomConnection> reader = Open();
    auto ds =
        DataSet(std::string("select * from ") + std::string(table) + " order by ID", reader.get());
    ds->Open();
    std::vector<std::string> lines;
    for (; !ds->Eof(); ds->Next()) {
      std::string line;
      for (int c = 0; c < ds->FieldCount(); ++c) {
        const Value& v = ds->Fields(c).AsVariant();
        if (c) line += '|';
        if (v.type() == DataType::Binary) {
          uint64_t sum = 1469598103934665603ull;
          for (unsigned char b : v.bytes()) sum = (sum ^ b) * 1099511628211ull;
          line += std::to_string(v.bytes().size()) + ":" + std::to_string(sum);
        } else {
          line += v.isNull() ? "null" : v.asText();
        }
      }
      lines.push_back(std::move(line));
    }
    return lines;
  }

 private:
  std::string url_;
  std::unique_ptr<TCustomConnection> connection_;
};

// --- the moves ---

class CountingMove : public SettledMove<> {
 public:
  int Commits = 0;

 protected:
  void EndTransaction(bool commit) override {
    TDBAMove::EndTransaction(commit);
    if (commit) ++Commits;
  }
};

struct Result {
  std::string error;
  std::vector<std::string> problems;
  int32_t appended = 0, updated = 0, deleted = 0;
  int commits = 0;
  std::vector<std::string> table;

  bool operator==(const Result&) const = default;
};

void PrintTo(const Result& r, std::ostream* os) {
  *os << "error \"" << r.error << "\", appended " << r.appended << ", updated " << r.updated
      << ", deleted " << r.deleted << ", commits " << r.commits << ", " << r.table.size()
      << " rows\nproblems:";
  for (const std::string& p : r.problems) *os << "\n  " << p;
}

// Source row `seq` (1-based): its key, name and blob.
struct Scenario {
  const char* name;
  TBatchMode mode;
  int32_t commitCount;
  int32_t batchRows;
  int rows;                 // source rows
  int keysFrom = 0;         // keys run 1..keysFrom and then again (0: keys are SEQ)
  int badEvery = 0;         // every so many rows the destination refuses
  std::vector<int> before;  // keys the destination holds before the move
  int failAt = -1;          // the SEQ whose fetch fails
  int stopAt = 0;           // the fetch at which a stop is requested
  bool blobs = false;
};

int KeyOf(const Scenario& s, int seq) {
  return s.keysFrom ? (seq - 1) % s.keysFrom + 1 : seq;
}

// Blobs of every size class: none, empty, small, larger than a page, over the ring's
// bytes per buffer.
Value BlobOf(int seq) {
  Value v;
  size_t size = 0;
  switch (seq % 7) {
    case 0:
      return v;
    case 1:
      size = 0;
      break;
    case 2:
      size = 17;
      break;
    case 3:
      size = 70000;
      break;
    default:
      size = seq % 40 == 4 ? (size_t{3} << 19) : 300;
  }
  std::string bytes(size, '\0');
  uint32_t x = static_cast<uint32_t>(seq) * 2654435761u;
  for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  v.setBinary(bytes);
  return v;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterWatched("watched-sqlite", "sqlite-3");
    RegisterWatched("watched-firebird", "firebird-3.0");
  }
  void TearDown() override {
    g_watch.active = false;
    g_watch.stopAt = 0;
    ClearInterrupt();
  }

  static void MakeSource(const Db& db, const Server& server, const Scenario& s) {
    db.Exec(std::string("create table S (SEQ integer not null primary key, ID integer, NAME "
                        "varchar(20), DATA ") +
            server.blob + ")");
    auto insert =
        db.DataSet("insert into S (SEQ, ID, NAME, DATA) values (:SEQ, :ID, :NAME, :DATA)");
    db.Connection()->StartTransaction();
    for (int seq = 1; seq <= s.rows; ++seq) {
      TParams& p = insert->Params();
      Value v;
      v.setInt(seq);
      p.Items(0).SetValue(v);
      v.setInt(KeyOf(s, seq));
      p.Items(1).SetValue(v);
      v.setText(s.badEvery && seq % s.badEvery == 0 ? "bad" : "new " + std::to_string(seq));
      p.Items(2).SetValue(v);
      const Value blob = s.blobs ? BlobOf(seq) : Value();
      if (blob.isNull())
        p.Items(3).Clear();
      else
        p.Items(3).SetValue(blob);
      insert->ExecSQL();
    }
    db.Connection()->Commit();
  }

  static void MakeDestination(const Db& db, const Server& server, const Scenario& s) {
    db.Exec(std::string("create table T (ID integer not null primary key, NAME varchar(20) "
                        "check (NAME <> 'bad'), DATA ") +
            server.blob + ")");
    db.Connection()->StartTransaction();
    for (int id : s.before)
      db.Exec("insert into T (ID, NAME) values (" + std::to_string(id) + ", 'old')");
    db.Connection()->Commit();
  }

  // Runs the scenario from a fresh source into a fresh destination; `elsewhere` gets the
  // rows fetched by another thread than this one.
  Result Run(const Scenario& s, bool readAhead, const Server& from, const Server& to,
             int* elsewhere = nullptr) {
    const std::string tag = std::to_string(++runs_);
    Db src(dir_, from, "source" + tag);
    Db dst(dir_, to, "dest" + tag);
    MakeSource(src, from, s);
    MakeDestination(dst, to, s);
    auto source = src.DataSet(from.select(s.failAt));
    auto dest = dst.DataSet("select * from T where (1 = 2)");
    CountingMove mover;
    mover.SetSource(source.get());
    mover.Target(dest.get(), {"ID"});
    mover.SetUseSQL(true);
    mover.Settings.BatchMode = s.mode;
    mover.SetCommitCount(s.commitCount);
    mover.Settings.BatchRows = s.batchRows;
    mover.Settings.ReadAhead = readAhead;
    ClearInterrupt();
    g_watch.test = std::this_thread::get_id();
    g_watch.fetched = 0;
    g_watch.elsewhere = 0;
    g_watch.stopAt = s.stopAt;
    g_watch.active = true;
    Result r;
    try {
      mover.Execute();
    } catch (const std::exception& e) {
      r.error = e.what();
    }
    g_watch.active = false;
    ClearInterrupt();
    if (elsewhere) *elsewhere = g_watch.elsewhere;
    r.problems = mover.Result().Problems;
    r.appended = mover.Result().AppendCount;
    r.updated = mover.Result().UpdateCount;
    r.deleted = mover.Result().DeleteCount;
    r.commits = mover.Commits;
    r.table = dst.Lines("T");
    return r;
  }

  // The scenario read in turn and read ahead: the same result, which is returned.
  Result Compare(const Scenario& s, const Server& from, const Server& to) {
    int inTurn = 0;
    int ahead = 0;
    const Result expected = Run(s, false, from, to, &inTurn);
    const Result got = Run(s, true, from, to, &ahead);
    if (s.stopAt > 0 && got.error != expected.error &&
        got.error.find("cancelled") != std::string::npos) {
      // The stop came while the writing thread had a statement at the server, which the
      // stop cancels: the move ends there, short of the rows read in turn, and what it left
      // is what the counts say, each row as in turn or as it was.
      EXPECT_LT(got.appended + got.updated, expected.appended + expected.updated);
      EXPECT_EQ(got.table.size(), s.before.size() + size_t(got.appended));
      for (const std::string& line : got.table) {
        const bool asBefore = line.ends_with("|old|null");
        EXPECT_TRUE(asBefore || std::find(expected.table.begin(), expected.table.end(), line) !=
                                    expected.table.end())
            << line;
      }
    } else {
      EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(inTurn, 0);
    // The first row is fetched as the source opens; the other thread fetches the rest.
    if (s.rows > 1 && s.failAt != 2) {
      EXPECT_GT(ahead, 0);
    }
    return expected;
  }

  ScratchDir dir_;
  int runs_ = 0;
};

std::vector<int> Evens(int to) {
  std::vector<int> keys;
  for (int id = 2; id <= to; id += 2) keys.push_back(id);
  return keys;
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> all = {
      // More rows than the ring holds, refused rows at every place of a batch.
      {"refused rows", batAppend, 10, 4, 1100, 0, 7, Evens(40)},
      {"refused rows, no commit count", batAppend, 0, 32, 150, 0, 13, Evens(40)},
      // Keys that come back: batches are cut at a repeated key, as in turn.
      {"append-update, keys repeating", batAppendUpdate, 7, 32, 700, 250, 131, Evens(100)},
      {"update, rows not found", batUpdate, 0, 16, 150, 0, 0, Evens(100)},
      {"delete", batDelete, 50, 64, 300, 0, 0, Evens(400)},
      {"no rows", batAppendUpdate, 10, 8, 0, 0, 0, {}},
      {"one row", batAppend, 10, 8, 1, 0, 0, {}},
      {"blobs", batAppend, 25, 16, 300, 0, 11, {}, -1, 0, true},
      {"blobs, append-update", batAppendUpdate, 0, 16, 120, 0, 0, Evens(60), -1, 0, true},
      // The mover's own batch size: a destination that runs a batch row by row takes its
      // rows one at a time from the other thread's ring, and in turn from the source.
      {"default batches", batAppend, 100, 0, 1100, 0, 7, Evens(40)},
      {"default batches, append-update", batAppendUpdate, 300, 0, 700, 250, 131, Evens(100)},
  };
  // The source fails while being read: on the second row, inside a batch, at the end of a
  // buffer of the ring and of a commit packet, and after the ring went round.
  for (int failAt : {2, 7, 129, 130, 513, 601})
    all.push_back({"source fails", batAppend, 10, 4, 700, 0, 9, {}, failAt});
  for (int failAt : {2, 7, 129})
    all.push_back(
        {"source fails, no commit count", batAppendUpdate, 0, 8, 150, 0, 9, Evens(50), failAt});
  // A stop request comes while a row is fetched: with a commit count its packet goes, without
  // the rows before it stay.
  for (int stopAt : {3, 6, 129, 400})
    for (int32_t commitCount : {0, 4, 100}) {
      const int rows = commitCount == 0 ? 150 : 500;
      if (stopAt > rows) continue;
      all.push_back({"stop", batAppendUpdate, commitCount, 8, rows, 0, 0, Evens(20), -1, stopAt});
      all.push_back({"stop", batAppend, commitCount, 32, rows, 0, 0, {}, -1, stopAt});
    }
  return all;
}

// The cases a Firebird destination runs too (each of its databases costs a second or so):
// the ring going round with refused rows and repeated keys, blobs, no rows, a failure and a
// stop inside the ring and after it went round.
std::vector<Scenario> ShortScenarios() {
  std::vector<Scenario> some;
  for (const Scenario& s : Scenarios()) {
    const std::string_view name = s.name;
    if (name == "refused rows" || name == "append-update, keys repeating" || name == "blobs" ||
        name == "default batches" || name == "no rows" ||
        (name == "source fails" && (s.failAt == 130 || s.failAt == 601)) ||
        (s.stopAt > 0 && s.commitCount == 4 && s.mode == batAppendUpdate && s.stopAt != 3))
      some.push_back(s);
  }
  return some;
}

struct Pair {
  const Server* from;
  const Server* to;
  bool all;  // every scenario, or the short list
};

class ReadAheadPairs : public ReadAheadTest, public ::testing::WithParamInterface<Pair> {};

TEST_P(ReadAheadPairs, ReadingAheadLeavesWhatReadingInTurnLeaves) {
  for (const Scenario& s : GetParam().all ? Scenarios() : ShortScenarios()) {
    SCOPED_TRACE(::testing::Message()
                 << s.name << ": mode " << int(s.mode) << ", commit count " << s.commitCount
                 << ", batch " << s.batchRows << ", rows " << s.rows << ", fails at " << s.failAt
                 << ", stop at " << s.stopAt);
    const Result r = Compare(s, *GetParam().from, *GetParam().to);
    // The scenario is what it says.
    if (s.failAt > 0) {
      EXPECT_FALSE(r.error.empty());
    } else if (s.stopAt > 0) {
      EXPECT_EQ(r.error, "Interrupted by signal SIGINT");
    } else {
      EXPECT_TRUE(r.error.empty()) << r.error;
    }
    if (s.badEvery && (s.failAt < 0 || s.failAt > s.badEvery)) {
      EXPECT_FALSE(r.problems.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, ReadAheadPairs,
                         ::testing::Values(Pair{&kWatchedSqlite, &kSqlite, true},
                                           Pair{&kWatchedSqlite, &kFirebird, false},
                                           Pair{&kWatchedFirebird, &kFirebird, false}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                           return std::string(info.param.from->name) + "To" + info.param.to->name;
                         });

// A stop request seen by the reading thread before row 6 ends the move there, as in turn:
// the rows before it stay without a commit count, only whole packets with one.
TEST_F(ReadAheadTest, AStopEndsTheMoveWhereTheReadingThreadSawIt) {
  for (int32_t commitCount : {0, 4}) {
    SCOPED_TRACE(::testing::Message() << "commit count " << commitCount);
    const Scenario s{"stop", batAppend, commitCount, 8, 40, 0, 0, {}, -1, 6};
    const Result r = Compare(s, kWatchedSqlite, kSqlite);
    EXPECT_EQ(r.appended, commitCount == 0 ? 5 : 4);
    EXPECT_EQ(r.table.size(), commitCount == 0 ? 5u : 4u);
  }
}

// A source that fails at row 130 (the second buffer of the ring): the rows before it are
// written, up to the last commit with a commit count, and the source's failure ends the move.
TEST_F(ReadAheadTest, ASourceFailureEndsTheMoveAfterTheRowsBeforeIt) {
  const Scenario s{"fails", batAppend, 0, 16, 300, 0, 0, {}, 130};
  const Result r = Compare(s, kWatchedSqlite, kSqlite);
  EXPECT_EQ(r.appended, 129);
  EXPECT_NE(r.error.find("malformed JSON"), std::string::npos) << r.error;
}

// Never two threads on one connection or one database: a move within one database reads
// its source in turn.
TEST_F(ReadAheadTest, OneConnectionOrOneDatabaseIsReadInTurn) {
  const Server& server = kWatchedFirebird;
  Db db(dir_, server, "both");
  Db other(dir_, server, "other");
  const Scenario s{"within", batAppend, 0, 16, 200, 0, 0, {}};
  MakeSource(db, server, s);
  MakeDestination(db, server, s);
  MakeDestination(other, server, s);
  const std::unique_ptr<TCustomConnection> second = db.Open();
  struct Case {
    const char* name;
    TCustomConnection* destination;
    const Db* holder;
    bool ahead;
  } cases[] = {
      {"one connection", db.Connection(), &db, false},
      {"one database, two connections", second.get(), &db, false},
      {"two databases", other.Connection(), &other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.holder->Exec("delete from T");
    auto source = db.DataSet(server.select(-1));
    auto dest = db.DataSet("select * from T where (1 = 2)", c.destination);
    source->Open();
    EXPECT_EQ(CanReadAhead(*source, *dest), c.ahead);
    CountingMove mover;
    mover.SetSource(source.get());
    mover.Target(dest.get(), mover.KeyFields());
    mover.SetUseSQL(true);
    mover.Settings.BatchMode = batAppend;
    mover.Settings.BatchRows = 16;
    g_watch.test = std::this_thread::get_id();
    g_watch.elsewhere = 0;
    g_watch.active = true;
    mover.Execute();
    g_watch.active = false;
    EXPECT_EQ(mover.Result().AppendCount, 200);
    EXPECT_EQ(g_watch.elsewhere > 0, c.ahead);
  }
}

// The dbx: family's connections tell where they lead as well: two files are read ahead, one
// file through two connections in turn.
TEST(ReadAheadPlaceTest, DbxConnectionsTellWhereTheyLead) {
  ScratchDir dir;
  const std::string ini = dir.File("drivers.ini");
  test::WriteFileBytes(ini, "[Lite]\nTarlicDriver=sqlite-3\ncreate=true\n");
  const test::ScopedEnv variable{"TARLIC_DBXDRIVERS", ini};
  const TDBAccessClass x = TExprAccess::Class();
  auto open = [&](const std::string& file) {
    TDBAccessClass access = nullptr;
    std::unique_ptr<TCustomConnection> connection;
    EXPECT_TRUE(
        CreateAccessConnection("dbx:Lite://:@" + dir.File(file), access, connection, std::nullopt));
    EXPECT_EQ(access, x);
    return connection;
  };
  const auto a = open("a.db"), sameFile = open("a.db"), b = open("b.db");
  auto source = x->CreateDataSet(a.get(), dkQuery);
  x->SetCommandText(source.get(), "select 1 as X");
  source->Open();
  auto toSameFile = x->CreateDataSet(sameFile.get(), dkQuery);
  auto toOtherFile = x->CreateDataSet(b.get(), dkQuery);
  EXPECT_FALSE(CanReadAhead(*source, *toSameFile));
  EXPECT_TRUE(CanReadAhead(*source, *toOtherFile));
}

}  // namespace
}  // namespace tarlic::test
