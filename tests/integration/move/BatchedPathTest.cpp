// The mover's batched path against its row-by-row path: the same move runs twice, into
// two destination databases that start alike, once one row at a time and once in batches,
// and both must leave the same table, the same counts, the same problem lines, the same
// commits and the same error. Real SQLite and embedded Firebird files serve the plain
// moves; a driver wrapped around SQLite that declares a native batch and can lose its
// connection or stop the run at a chosen row serves the rest.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CountingNew.h"
#include "ScratchDir.h"
#include "ServerEnv.h"
#include "SettledMove.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"
#include "drivers/DriverRegistry.h"
#include "move/AccessMover.h"
#include "move/KeyMatch.h"
#include "util/Interrupt.h"

namespace tarlic::test {
namespace {

// --- a driver that wraps SQLite: native batches, a lost connection, a stop request ---

// What the wrapped connections do besides passing calls on; set by a test, reset after it.
struct Wrapper {
  bool active = false;  // the hooks below act only while a move runs
  // Called before each execute of a statement that returns no rows, with its values;
  // returns true to lose the connection there.
  std::function<bool(std::span<const Value>)> loseAt;
  // Called after each row that a cursor fetches, with the number fetched so far.
  std::function<void(int)> fetched;
  int fetches = 0;
  bool dropLastOutcome = false;  // a driver that says less than it did
  // Called before each execute as loseAt is; returns true to refuse the statement as a
  // table would refuse every row (no rights, say).
  std::function<bool(std::span<const Value>)> refuse;
  size_t appendBatchRows = 0;  // what the connection asks for
};

constexpr const char* kRefused = "no right to insert (scripted)";
Wrapper g_wrapper;

constexpr const char* kLost = "connection lost (scripted)";

// The state one wrapped connection shares with its statements.
struct Link {
  driver::Connection* inner = nullptr;
  bool lost = false;

  void Check() const {
    if (lost) throw ConnectionLost(kLost);
  }
  // A server that loses the connection drops its transaction with it.
  [[noreturn]] void Lose() {
    lost = true;
    if (inner->inTransaction()) inner->rollback();
    throw ConnectionLost(kLost);
  }
};

class WrappedStatement : public driver::Statement {
 public:
  WrappedStatement(std::unique_ptr<driver::Statement> inner, Link* link)
      : inner_(std::move(inner)), link_(link) {}
  void prepare(std::string_view sql) override {
    Check();
    inner_->prepare(sql);
  }
  const std::vector<driver::ColumnInfo>& params() const override { return inner_->params(); }
  const std::vector<driver::ColumnInfo>& columns() const override { return inner_->columns(); }
  int64_t execute(std::span<const Value> params) override {
    Check();
    if (g_wrapper.active && inner_->columns().empty() && g_wrapper.loseAt &&
        g_wrapper.loseAt(params))
      link_->Lose();
    if (g_wrapper.active && inner_->columns().empty() && g_wrapper.refuse &&
        g_wrapper.refuse(params))
      throw DatabaseError(kRefused, "42000", 0, FailureScope::Object);
    return inner_->execute(params);
  }
  void executeBatch(const driver::ParamRows& rows,
                    std::vector<driver::BatchOutcome>& outcomes) override {
    driver::Statement::executeBatch(rows, outcomes);
    if (g_wrapper.active && g_wrapper.dropLastOutcome && !outcomes.empty()) outcomes.pop_back();
  }
  bool fetch(std::span<Value> row) override {
    Check();
    const bool got = inner_->fetch(row);
    if (got && g_wrapper.active && g_wrapper.fetched) g_wrapper.fetched(++g_wrapper.fetches);
    return got;
  }
  void closeCursor() override { inner_->closeCursor(); }
  bool cursorOpen() const override { return inner_->cursorOpen(); }

 private:
  void Check() const { link_->Check(); }
  std::unique_ptr<driver::Statement> inner_;
  Link* link_;
};

class WrappedConnection : public driver::Connection {
 public:
  WrappedConnection(std::unique_ptr<driver::Connection> inner, std::string protocol)
      : inner_(std::move(inner)), protocol_(std::move(protocol)) {
    link_.inner = inner_.get();
  }
  // Statements keep the plain loop of executeBatch; the connection declares the batch
  // native, so that the mover takes this driver for one that sends many rows at once.
  std::unique_ptr<driver::Statement> createStatement() override {
    Check();
    return std::make_unique<WrappedStatement>(inner_->createStatement(), &link_);
  }
  void startTransaction() override {
    Check();
    inner_->startTransaction();
  }
  void commit() override {
    Check();
    inner_->commit();
  }
  void rollback() override {
    if (!link_.lost) inner_->rollback();
  }
  bool inTransaction() const override { return !link_.lost && inner_->inTransaction(); }
  const std::string& protocol() const override { return protocol_; }
  TServerKind serverKind() const override { return inner_->serverKind(); }
  bool batchesNatively() const override { return true; }
  size_t appendBatchRows() const override { return g_wrapper.appendBatchRows; }

 private:
  void Check() const { link_.Check(); }
  std::unique_ptr<driver::Connection> inner_;
  std::string protocol_;
  Link link_;
};

constexpr const char* kWrapped = "wrapped-sqlite";

void RegisterWrapper() {
  static const bool registered = [] {
    const driver::DriverEntry* sqlite = driver::FindDriver("sqlite-3");
    if (!sqlite) throw Error("no SQLite driver");
    driver::Opener open = sqlite->open;
    driver::DriverEntry entry{
        .name = "wrapped",
        .protocols = {kWrapped},
        .open =
            [open](const driver::ConnectParams& params) {
              driver::ConnectParams inner = params;
              inner.protocol = "sqlite-3";
              return std::unique_ptr<driver::Connection>(
                  std::make_unique<WrappedConnection>(open(inner), params.protocol));
            },
        .serverKind = sqlite->serverKind};
    driver::RegisterDriver(std::move(entry));
    return true;
  }();
  (void)registered;
}

// --- databases and the mover ---

struct Server {
  const char* name;
  const char* protocol;
  const char* extension;  // of a database file; null for a database on the test server
};
const Server kSqlite{"SQLite", "sqlite-3", ".db"};
const Server kFirebird{"Firebird", "firebird-3.0", ".fdb"};
const Server kPostgres{"Postgres", "postgresql", nullptr};
const Server kWrappedSqlite{"Wrapped", kWrapped, ".db"};

class Db {
 public:
  Db(const ScratchDir& dir, const Server& server, const std::string& name) {
    if (server.extension) {
      url_ = std::string("zdbc:") + server.protocol + ":///" + dir.File(name + server.extension) +
             "?UID=SYSDBA;PWD=masterkey;create=true";
    } else {
      PgServer pg;
      if (!PgServerFromEnv(pg)) throw Error("no PostgreSQL test server");
      scratch_ = std::make_unique<PgScratchDatabase>(pg);
      url_ = scratch_->Url();
    }
    connection_ = Open();
  }
  // Another connection to the same database.
  std::unique_ptr<TCustomConnection> Open() const {
    auto connection = TZAccess::Class()->CreateConnection(url_);
    if (!connection) throw Error("the URL was not taken");
    return connection;
  }
  TCustomConnection* Connection() const { return connection_.get(); }
  std::unique_ptr<TDataSet> Cursor(std::string_view sql) const {
    auto ds = TZAccess::Class()->CreateDataSet(connection_.get(), dkCursor);
    TZAccess::Class()->SetCommandText(ds.get(), sql);
    return ds;
  }
  void Exec(std::string_view sql) const {
    auto tool = TZAccess::Class()->CreateDataSet(connection_.get(), dkQuery);
    TZAccess::Class()->ExecuteStatement(tool.get(), sql, nullptr, nullptr);
  }
  // "ID|NAME" lines in key order, as a second connection sees them (committed rows).
  std::vector<std::string> Lines(std::string_view sql) const {
    const std::unique_ptr<TCustomConnection> reader = Open();
    auto other = TZAccess::Class()->CreateDataSet(reader.get(), dkCursor);
    TZAccess::Class()->SetCommandText(other.get(), sql);
    other->Open();
    std::vector<std::string> lines;
    for (; !other->Eof(); other->Next()) {
      std::string line;
      for (int c = 0; c < other->FieldCount(); ++c)
        line += (c ? "|" : "") + other->Fields(c).AsVariant().asText();
      lines.push_back(std::move(line));
    }
    return lines;
  }

 private:
  std::unique_ptr<PgScratchDatabase> scratch_;  // goes after the connection
  std::string url_;
  std::unique_ptr<TCustomConnection> connection_;
};

// The mover with its batches and commits counted.
class CountingMove : public SettledMove<> {
 public:
  std::vector<size_t> Batches;    // rows per batched execute, in order
  std::vector<long> Allocations;  // allocations counted before each batched execute
  int Commits = 0;

 protected:
  void WriteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                  std::vector<driver::BatchOutcome>& outcomes) override {
    if (g_counting) Allocations.push_back(g_allocations.load());
    Batches.push_back(rows.count());
    TDBAMove::WriteBatch(rec, rows, outcomes);
  }
  void EndTransaction(bool commit) override {
    TDBAMove::EndTransaction(commit);
    if (commit) ++Commits;
  }
};

// Everything a move leaves behind that the two paths must agree on.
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
      << ", deleted " << r.deleted << ", commits " << r.commits << "\nproblems:";
  for (const std::string& p : r.problems) *os << "\n  " << p;
  *os << "\ntable:";
  for (const std::string& line : r.table) *os << " " << line;
}

// A source row: its key and name ("bad" is refused by the destination's check).
struct SourceRow {
  int id;
  const char* name;
};

// One move: the source rows, the destination's rows before it, the settings.
struct Scenario {
  const char* name;
  TBatchMode mode;
  int32_t commitCount;
  int32_t batchRows;
  std::vector<SourceRow> source;
  std::vector<SourceRow> before;
  bool abortOnProblem = false;
};

std::vector<SourceRow> Numbered(int from, int to, const char* name) {
  std::vector<SourceRow> rows;
  for (int id = from; id <= to; ++id) rows.push_back({id, name});
  return rows;
}

std::vector<SourceRow> Join(std::vector<SourceRow> a, const std::vector<SourceRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PathTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_wrapper = Wrapper();
    ClearInterrupt();
  }

  static void Fill(const Db& db, const char* table, const std::vector<SourceRow>& rows) {
    db.Exec(std::string("create table ") + table +
            " (ID integer not null primary key, NAME varchar(20) check (NAME <> 'bad'))");
    db.Connection()->StartTransaction();
    for (const SourceRow& r : rows)
      if (std::string_view(r.name) != "bad")
        db.Exec(std::string("insert into ") + table + " values (" + std::to_string(r.id) + ", '" +
                r.name + "')");
    db.Connection()->Commit();
  }

  // The move every test here makes: from `source` into `dest`, keyed on ID, through SQL
  // commands.
  static void KeyedOnId(CountingMove& mover, TDataSet& source, TDataSet& dest) {
    mover.SetSource(&source);
    mover.Target(&dest, {"ID"});
    mover.SetUseSQL(true);
  }

  // Runs the scenario into a fresh destination, `batchRows` rows per batch (1: row by row).
  Result Run(const Scenario& s, int32_t batchRows, const Server& server,
             std::vector<size_t>* batches = nullptr) {
    ClearInterrupt();
    const std::string tag = std::to_string(++runs_);
    Db src(dir_, server, "source" + tag);
    Db dst(dir_, server, "dest" + tag);
    // The source keeps its order in a column of its own: keys repeat in it. Its check
    // would refuse "bad", so it has none.
    src.Exec("create table S (SEQ integer not null primary key, ID integer, NAME varchar(20))");
    src.Connection()->StartTransaction();
    for (size_t i = 0; i < s.source.size(); ++i)
      src.Exec("insert into S values (" + std::to_string(i) + ", " +
               std::to_string(s.source[i].id) + ", '" + s.source[i].name + "')");
    src.Connection()->Commit();
    Fill(dst, "T", s.before);

    auto source = src.Cursor("select ID, NAME from S order by SEQ");
    auto dest = dst.Cursor("select * from T where (1 = 2)");
    CountingMove mover;
    KeyedOnId(mover, *source, *dest);
    mover.Settings.BatchMode = s.mode;
    mover.SetCommitCount(s.commitCount);
    mover.Settings.BatchRows = batchRows;
    mover.Settings.AbortOnProblem = s.abortOnProblem;
    Result r;
    g_wrapper.fetches = 0;
    g_wrapper.active = true;
    try {
      mover.Execute();
    } catch (const std::exception& e) {
      r.error = e.what();
    }
    g_wrapper.active = false;
    ClearInterrupt();
    r.problems = mover.Result().Problems;
    r.appended = mover.Result().AppendCount;
    r.updated = mover.Result().UpdateCount;
    r.deleted = mover.Result().DeleteCount;
    r.commits = mover.Commits;
    r.table = dst.Lines("select ID, NAME from T order by ID");
    if (batches) *batches = mover.Batches;
    return r;
  }

  // The scenario row by row and in batches: the same result, which is returned.
  Result Compare(const Scenario& s, const Server& server) {
    SCOPED_TRACE(s.name);
    const Result rowByRow = Run(s, 1, server);
    std::vector<size_t> batches;
    const Result batched = Run(s, s.batchRows, server, &batches);
    EXPECT_EQ(batched, rowByRow);
    EXPECT_FALSE(batches.empty()) << "the batched run sent no batch";
    return rowByRow;
  }

  ScratchDir dir_;
  int runs_ = 0;
};

class BatchedPathTest : public PathTest, public ::testing::WithParamInterface<const Server*> {
 protected:
  void SetUp() override {
    if (GetParam()->extension) return;
    std::string host;
    TARLIC_SERVER_FROM_ENV(host, "TARLIC_PG_HOST");
  }
};

// 40 rows into a table that holds the even keys up to 20: every batch mode, a refused row
// ("bad") and a key the destination already holds at the first, a middle and the last place
// of a batch of 4, a key twice in a row and twice within a few rows, batches smaller than,
// equal to and larger than the commit count, and no commit count at all.
std::vector<Scenario> Scenarios() {
  // Place (1-based) -> row: 1 bad (first of batch 1), 6 bad (middle of batch 2), 8 holds a
  // key already there in append (last of batch 2), 12 bad (last of batch 3), 13/14 the
  // same new key, 17 and 19 the same key.
  std::vector<SourceRow> source = Numbered(1, 40, "new");
  source[0].name = "bad";
  source[5].name = "bad";
  source[11].name = "bad";
  source[13] = {13, "again"};
  source[18] = {17, "twice"};
  source[30] = {5, "late"};
  const std::vector<SourceRow> before = Numbered(1, 10, "old");
  std::vector<SourceRow> evens;
  for (int id = 2; id <= 20; id += 2) evens.push_back({id, "old"});
  std::vector<Scenario> all;
  for (TBatchMode mode : {batAppend, batUpdate, batAppendUpdate, batDelete}) {
    all.push_back({"mode", mode, 0, 4, source, evens});
    all.push_back({"mode", mode, 10, 4, source, evens});
    all.push_back({"mode", mode, 10, 32, source, evens});
    all.push_back({"mode", mode, 3, 4, source, Join(evens, {{31, "old"}})});
    all.push_back({"mode", mode, 4, 4, source, before});
  }
  return all;
}

TEST_P(BatchedPathTest, BatchesLeaveWhatRowByRowLeaves) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(s.mode) << ", commit count "
                                      << s.commitCount << ", batch " << s.batchRows);
    const Result r = Compare(s, *GetParam());
    // The scenario is what it says: rows refused, and in the keyed modes rows not found.
    EXPECT_FALSE(r.problems.empty() && s.mode != batDelete);
    EXPECT_TRUE(r.error.empty()) << r.error;
  }
}

// A move that stops at its first problem stops there in batches too: the rows before it
// land and commit as row by row they do, nothing after it is written. The refusals: a key
// the destination holds (append), a value its check refuses in an update (row 18) and in
// an insert that follows later rows' updates (append-update, row 21).
TEST_P(BatchedPathTest, BatchesThatStopAtTheFirstProblemLeaveWhatRowByRowLeaves) {
  std::vector<SourceRow> refusedUpdate = Numbered(1, 40, "new");
  refusedUpdate[17].name = "bad";
  refusedUpdate[13] = {13, "again"};
  std::vector<SourceRow> refusedInsert = Numbered(1, 40, "new");
  refusedInsert[20].name = "bad";
  const std::vector<SourceRow> before{{18, "old"}, {22, "old"}, {30, "old"}};
  for (const std::vector<SourceRow>* source : {&refusedUpdate, &refusedInsert})
    for (TBatchMode mode : {batAppend, batUpdate, batAppendUpdate, batDelete})
      for (auto [commitCount, batchRows] : {std::pair{0, 4}, {10, 4}, {10, 32}, {3, 4}, {100, 8}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << ", commit count "
                                          << commitCount << ", batch " << batchRows);
        const Result r =
            Compare({"stop", mode, commitCount, batchRows, *source, before, true}, *GetParam());
        // Deletes are refused nowhere, nor are updates of rows the destination lacks; every
        // other move stops at its problem.
        if (mode == batDelete || (mode == batUpdate && source == &refusedInsert)) continue;
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.problems.size(), 1u);
        EXPECT_LT(r.table.size(), 40u);
      }
}

// The problem lines name each refused row's own key, in source order, whatever its place in
// its batch.
TEST_P(BatchedPathTest, RefusedRowsAtEveryPlaceOfABatchNameTheirOwnKeys) {
  std::vector<SourceRow> source = Numbered(1, 12, "new");
  for (int place : {1, 6, 7, 12}) source[place - 1].name = "bad";
  const Result r = Compare({"places", batAppend, 100, 4, source, {}}, *GetParam());
  ASSERT_EQ(r.problems.size(), 4u);
  const char* keys[] = {"ID=1; ", "ID=6; ", "ID=7; ", "ID=12; "};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.problems[i].rfind(keys[i], 0), 0u) << r.problems[i];
  EXPECT_EQ(r.appended, 8);
}

// A key that comes back within one batch in append-update: inserted by its first row,
// updated by the second, as row by row; the batch is cut before the second.
TEST_P(BatchedPathTest, AKeyRepeatedInABatchIsInsertedThenUpdated) {
  const Scenario s{"repeat",
                   batAppendUpdate,
                   100,
                   8,
                   {{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}, {2, "e"}, {4, "f"}},
                   {}};
  const Result r = Compare(s, *GetParam());
  EXPECT_EQ(r.table, (std::vector<std::string>{"1|c", "2|e", "3|d", "4|f"}));
  EXPECT_EQ(r.appended, 4);
  EXPECT_EQ(r.updated, 2);
  EXPECT_TRUE(r.problems.empty());
  std::vector<size_t> batches;
  Run(s, 8, *GetParam(), &batches);
  // Updates and inserts of (1, 2); the second 1 starts the next batch, which takes the
  // second 2 as well: updates of (1, 3, 2, 4), inserts of (3, 4).
  EXPECT_EQ(batches, (std::vector<size_t>{2, 2, 4, 2}));
}

// An update that matches no row is neither counted nor a problem.
TEST_P(BatchedPathTest, AnUpdateThatMatchesNoRowIsNotApplied) {
  const Scenario s{"no match", batUpdate, 10, 4, Numbered(1, 6, "new"), Numbered(3, 4, "old")};
  const Result r = Compare(s, *GetParam());
  EXPECT_EQ(r.updated, 2);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.table, (std::vector<std::string>{"3|new", "4|new"}));
}

// Batches end at the commit points: 10 rows, commit count 4, batches of 3.
TEST_P(BatchedPathTest, BatchesStopAtCommitPoints) {
  const Scenario s{"commits", batAppend, 4, 3, Numbered(1, 10, "new"), {}};
  const Result r = Compare(s, *GetParam());
  EXPECT_EQ(r.commits, 3);
  std::vector<size_t> batches;
  Run(s, 3, *GetParam(), &batches);
  EXPECT_EQ(batches, (std::vector<size_t>{3, 1, 3, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Servers, BatchedPathTest,
                         ::testing::Values(&kSqlite, &kFirebird, &kPostgres),
                         [](const ::testing::TestParamInfo<const Server*>& info) {
                           return std::string(info.param->name);
                         });

// --- the driver that batches natively ---

class NativeBatchTest : public PathTest {
 protected:
  void SetUp() override { RegisterWrapper(); }
};

// Left to choose, the mover batches for a driver that batches natively, and only for it;
// another driver gets its rows one at a time, taken from the reading thread's ring.
TEST_F(NativeBatchTest, TheMoverBatchesWhereTheDriverDoes) {
  const Scenario s{"auto", batAppend, 1000, 0, Numbered(1, 600, "new"), {}};
  std::vector<size_t> batches;
  Run(s, 0, kWrappedSqlite, &batches);
  EXPECT_EQ(batches,
            (std::vector<size_t>{TDBMove::kDefaultBatchRows, TDBMove::kDefaultBatchRows, 88}));
  Run(s, 0, kSqlite, &batches);
  EXPECT_EQ(batches, std::vector<size_t>(600, 1));
  // Statements by key go in larger batches.
  const int rows = TDBMove::kKeyedBatchRows + 76;
  const Scenario keyed{"auto by key",           batUpdate, 5000, 0, Numbered(1, rows, "new"),
                       Numbered(1, rows, "old")};
  Run(keyed, 0, kWrappedSqlite, &batches);
  EXPECT_EQ(batches, (std::vector<size_t>{TDBMove::kKeyedBatchRows, 76}));
  // A driver may ask for its own size of append batches; statements by key keep theirs.
  g_wrapper.appendBatchRows = 500;
  Run(s, 0, kWrappedSqlite, &batches);
  EXPECT_EQ(batches, (std::vector<size_t>{500, 100}));
  Run(keyed, 0, kWrappedSqlite, &batches);
  EXPECT_EQ(batches, (std::vector<size_t>{TDBMove::kKeyedBatchRows, 76}));
}

// The connection goes under the first statement of the row with key 7 (the 3rd row of the
// second batch): the rows before it count as far as a commit keeps them, the rest do not
// run.
TEST_F(NativeBatchTest, ALostConnectionEndsTheMoveAsRowByRow) {
  g_wrapper.loseAt = [](std::span<const Value> params) {
    return !params.empty() && params[0].type() == DataType::Integer && params[0].rawInt() == 7;
  };
  for (int32_t commitCount : {0, 4, 100}) {
    for (TBatchMode mode : {batAppend, batUpdate, batAppendUpdate, batDelete}) {
      SCOPED_TRACE(::testing::Message() << "commit count " << commitCount << ", mode " << mode);
      const Scenario s{"lost", mode, commitCount, 4, Numbered(1, 12, "new"), Numbered(1, 6, "old")};
      const Result r = Compare(s, kWrappedSqlite);
      EXPECT_EQ(r.error, kLost);
      if (commitCount == 4 && mode == batAppend) {
        EXPECT_EQ(r.table.size(), 6u);
        EXPECT_EQ(r.problems.size(), 6u);  // keys 1 to 6 are there already
      }
    }
  }
}

// A stop request arrives while the 6th source row is read: with a commit count the packet
// that holds it is undone; without, the rows before it stay.
TEST_F(NativeBatchTest, AnInterruptStopsTheMoveAsRowByRow) {
  for (int32_t commitCount : {0, 4}) {
    SCOPED_TRACE(::testing::Message() << "commit count " << commitCount);
    g_wrapper.fetched = [](int fetched) {
      if (fetched == 6) RequestInterrupt(2);
    };
    const Scenario s{"stop", batAppendUpdate, commitCount, 8, Numbered(1, 12, "new"), {}};
    const Result r = Compare(s, kWrappedSqlite);
    EXPECT_EQ(r.error, "Interrupted by signal SIGINT");
    EXPECT_EQ(r.table.size(), commitCount == 0 ? 5u : 4u);
    EXPECT_EQ(r.appended, commitCount == 0 ? 5 : 4);
  }
}

// Which key values might meet the same destination row: erring towards "might" is only
// slower, erring towards "cannot" would let append-update insert a row twice.
TEST(KeysMightMatch, ErrsTowardsMight) {
  Value dec15;
  dec15.setDecimal(Decimal{15, 1});
  Value dec150;
  dec150.setDecimal(Decimal{150, 2});
  struct Case {
    Value a, b;
    bool might;
  } cases[] = {
      {Int(1), Int(1), true},
      {Int(1), Int(2), false},
      {Null(), Null(), false},  // key = null finds nothing
      {Int(1), Null(), false},
      {dec15, dec150, true},
      {Dec("2"), Int(2), true},
      {Dbl(2.0), Int(2), true},
      {Dbl(2.5), Int(2), false},
      {Text("abc"), Text("ABC "), true},  // case-blind collations, blank padding
      {Text("abc"), Text("abd"), false},
      {Text("abc"), Text("ab"), false},
      {Text("Иван"), Text("ИВАН"), true},  // outside ASCII: any letter
      {Text("é1"), Text("e1"), true},
      {Text("é1"), Text("e2"), false},
      {Text("7"), Int(7), true},  // a server may convert one to the other
      {Bin("\x01"), Bin("\x02"), false},
      {Day(2020, 1, 2), Day(2020, 1, 2), true},
      {Day(2020, 1, 2), Day(2020, 1, 3), false},
      {Day(2020, 1, 2), Stamp(2020, 1, 2, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysMightMatch(c.a, c.b), c.might) << c.a.asText() << " / " << c.b.asText();
    EXPECT_EQ(KeysMightMatch(c.b, c.a), c.might) << c.b.asText() << " / " << c.a.asText();
  }
}

// The source of the allocation counts: 1520 rows of an ID and a NAME of 0 to 18 letters.
void FillCountingSource(Db& src) {
  src.Exec("create table S (ID integer, NAME varchar(30))");
  src.Connection()->StartTransaction();
  for (int i = 0; i < 1520; ++i)
    src.Exec("insert into S values (" + std::to_string(i) + ", '" +
             std::string(static_cast<size_t>(i % 19), 'x') + "')");
  src.Connection()->Commit();
}

// A command whose named placeholders do not match its parameters one to one (a name used
// twice) still gets each row's values in placeholder order.
TEST_F(PathTest, ABatchReachesRepeatedPlaceholders) {
  Db db(dir_, kSqlite, "named");
  Fill(db, "T", Numbered(1, 4, "old"));
  auto cmd = TZAccess::Class()->CreateDataSet(db.Connection(), dkCursor);
  TZAccess::Class()->SetCommandText(cmd.get(),
                                    "update T set NAME = :NAME where ID = :ID or ID = :ID + 2");
  ASSERT_EQ(cmd->Params().Count(), 2);
  const std::vector<Value> rows = {Text("a"), Int(1), Text("b"), Int(2), Text("c"), Int(9)};
  std::vector<driver::BatchOutcome> outcomes;
  cmd->ExecBatch(rows, outcomes);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].rowsAffected, 2);
  EXPECT_EQ(outcomes[1].rowsAffected, 2);
  EXPECT_EQ(outcomes[2].rowsAffected, 0);
  EXPECT_EQ(db.Lines("select ID, NAME from T order by ID"),
            (std::vector<std::string>{"1|a", "2|b", "3|a", "4|b"}));
}

// Batches after the first allocate nothing: values are copied into reused rows and the
// outcomes into a reused list. 38 rows per batch, so that each place of a batch always
// gets a text of the same length; a commit may allocate, a batch may not.
TEST_P(BatchedPathTest, BatchesAfterTheFirstAllocateNothing) {
  Db src(dir_, *GetParam(), "source");
  Db dst(dir_, *GetParam(), "dest");
  FillCountingSource(src);
  Fill(dst, "T", {});
  for (TBatchMode mode : {batAppend, batAppendUpdate, batUpdate, batDelete}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode));
    auto source = src.Cursor("select ID, NAME from S order by ID");
    auto dest = dst.Cursor("select * from T where (1 = 2)");
    CountingMove mover;
    KeyedOnId(mover, *source, *dest);
    mover.Settings.BatchMode = mode;
    mover.SetCommitCount(76);
    mover.Settings.BatchRows = 38;
    g_counting = true;
    mover.Execute();
    g_counting = false;
    EXPECT_TRUE(mover.Result().Problems.empty());
    const std::vector<long>& marks = mover.Allocations;
    ASSERT_GE(marks.size(), 40u);
    // 36 batches and 18 commits between the marks.
    EXPECT_LE(marks[38] - marks[2], 18);
  }
}

// A destination that runs batches row by row takes its rows one at a time from the reading
// thread's ring, through the same batched execute: a row allocates nothing there either.
TEST_F(PathTest, RowsTakenFromTheRingAllocateNothing) {
  Db src(dir_, kSqlite, "source");
  Db dst(dir_, kSqlite, "dest");
  FillCountingSource(src);
  Fill(dst, "T", {});
  auto source = src.Cursor("select ID, NAME from S order by ID");
  auto dest = dst.Cursor("select * from T where (1 = 2)");
  CountingMove mover;
  KeyedOnId(mover, *source, *dest);
  mover.Settings.BatchMode = batAppend;
  mover.SetCommitCount(76);
  g_counting = true;
  mover.Execute();
  g_counting = false;
  EXPECT_TRUE(mover.Result().Problems.empty());
  const std::vector<long>& marks = mover.Allocations;
  ASSERT_EQ(marks.size(), 1520u);
  // 1400 rows and 19 commits between the marks.
  EXPECT_LE(marks[1500] - marks[100], 19);
}

// A driver that gives fewer outcomes than the rows it ran ends the move, and the packet
// whose rows nobody can count is undone: the table holds what the counters say.
TEST_F(NativeBatchTest, ADriverThatLosesOutcomesEndsTheMove) {
  g_wrapper.dropLastOutcome = true;
  const Result r = Run({"short", batAppend, 8, 4, Numbered(1, 12, "new"), {}}, 4, kWrappedSqlite);
  EXPECT_EQ(r.error, "The destination gave 3 outcomes for a batch of 4 rows");
  EXPECT_EQ(r.appended, 0);
  EXPECT_TRUE(r.table.empty());
}

// Append-update where the table takes updates but refuses every insert: row by row the
// move ends at the first new key, before the updates of the rows after it. The batch has
// run those updates already, so it undoes its packet instead of committing it: the table
// and the counts are the same, only the (empty) commit is not made.
TEST_F(NativeBatchTest, AnInsertRefusedForEveryRowUndoesTheUpdatesAfterIt) {
  g_wrapper.refuse = [](std::span<const Value> params) { return params.size() == 2; };
  const Scenario s{"refused", batAppendUpdate,       100,
                   4,         Numbered(1, 4, "new"), {{2, "old"}, {4, "old"}}};
  const Result rowByRow = Run(s, 1, kWrappedSqlite);
  Result batched = Run(s, 4, kWrappedSqlite);
  EXPECT_EQ(rowByRow.commits, 1);
  EXPECT_EQ(batched.commits, 0);
  batched.commits = rowByRow.commits;
  EXPECT_EQ(batched, rowByRow);
  EXPECT_EQ(batched.error, kRefused);
  EXPECT_EQ(batched.table, (std::vector<std::string>{"2|old", "4|old"}));
}

}  // namespace
}  // namespace tarlic::test
