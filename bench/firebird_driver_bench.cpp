// Firebird driver throughput against libfbclient used directly, on the same work: a prepared
// insert of N rows (integer key, varchar(40), numeric(18,4), timestamp, nullable
// varchar(200)) committing every 100 rows, then a cursor reading them back. Each run gets a
// fresh embedded database with forced writes off, so the figures show client-side cost
// rather than the disk. Prints rows/s for each path and the ratio to the raw rate; the row
// checksums of every path must equal the raw path's.
//
//   firebird_driver_bench [rows] [folder]     (defaults: 1000000, the temporary folder)
#include <ibase.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchRows.h"
#include "dataset/DataSet.h"
#include "dataset/Value.h"
#include "dataset/ZConnection.h"
#include "dataset/ZDataSets.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace {

using namespace bench;

constexpr const char* kUser = "SYSDBA";
constexpr const char* kPassword = "masterkey";  // the embedded engine takes any password
constexpr int64_t kBaseIscDate = 60310;         // 2024-01-01 in days since 1858-11-17

// A status vector holds an error when its first element is 1 and its second is nonzero; anything
// else passes. The exception ends the run through the catch in main.
void Check(const ISC_STATUS* status, const char* what) {
  if (status[0] == 1 && status[1] != 0) {
    std::string text = what;
    char line[512];
    // fb_interpret moves p on to the next message with each call and returns 0 when none is left,
    // so a chained error becomes one line of text per message.
    const ISC_STATUS* p = status;
    while (fb_interpret(line, sizeof line, &p) > 0) text += std::string("\n") + line;
    throw std::runtime_error(text);
  }
}

// The attach parameters of every raw connection; `create` adds those of a fresh database
// with forced writes off.
std::string DatabaseParams(bool create) {
  // The block is one version byte followed by items of tag, length and value. "SYSDBA", for
  // example, goes in as its tag, the byte 6 and six characters.
  std::string dpb(1, isc_dpb_version1);
  const auto add = [&](char item, std::string_view v) {
    dpb += item;
    // The length takes a single byte, so a value here can be at most 255 bytes long.
    dpb += static_cast<char>(v.size());
    dpb += v;
  };
  add(isc_dpb_user_name, kUser);
  add(isc_dpb_password, kPassword);
  add(isc_dpb_lc_ctype, "UTF8");
  if (create) {
    add(isc_dpb_set_db_charset, "UTF8");
    // The dialect and the forced-writes switch are one-byte numbers, not digits as text. The count
    // constructor is needed for the zero byte, since a string built from the literal "\0" would be
    // empty and its item would have length 0.
    add(isc_dpb_sql_dialect, std::string(1, SQL_DIALECT_V6));
    add(isc_dpb_force_write, std::string(1, '\0'));
  }
  return dpb;
}

// A fresh database, made with the raw API for every path.
void CreateDatabase(const std::string& path) {
  const std::string dpb = DatabaseParams(true);
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_create_database(status, 0, path.c_str(), &db, static_cast<short>(dpb.size()), dpb.data(), 0);
  Check(status, "create database");
  isc_tr_handle tr = 0;
  // Read committed with record versions reads the last committed version of a row, and nowait
  // reports a lock conflict at once instead of blocking.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
  Check(status, "start transaction");
  isc_dsql_execute_immediate(status, &db, &tr, 0, kCreateTable, SQL_DIALECT_V6, nullptr);
  Check(status, "create table");
  // The table has to be committed before the detach, because each path attaches anew and sees only
  // committed metadata.
  isc_commit_transaction(status, &tr);
  Check(status, "commit");
  isc_detach_database(status, &db);
  Check(status, "detach");
}

// --- raw libfbclient ---

struct RawVars {
  // XSQLDA ends in an array declared with one element, so the room for n variables comes from
  // XSQLDA_LENGTH(n) bytes of raw storage. sqln states that capacity; sqld, the count in use, is
  // filled in by the library when it describes the statement.
  explicit RawVars(int n) : storage(XSQLDA_LENGTH(n)) {
    da()->version = SQLDA_VERSION1;
    da()->sqln = static_cast<ISC_SHORT>(n);
  }
  XSQLDA* da() { return reinterpret_cast<XSQLDA*>(storage.data()); }
  // One buffer per variable, sized from the description.
  void allocate() {
    // Must run after a describe or prepare has filled sqld and the sqlvar entries. The descriptor
    // then points into buffers and nulls, so neither may be resized while it is in use.
    buffers.resize(da()->sqld);
    nulls.assign(da()->sqld, 0);
    for (int i = 0; i < da()->sqld; ++i) {
      XSQLVAR& v = da()->sqlvar[i];
      // The low bit of sqltype marks a variable as nullable, which makes the library use the
      // indicator in sqlind.
      v.sqltype |= 1;
      // The count is in 8-byte elements, not bytes: a sqllen of 8 gives 16 elements, or 128 bytes.
      // That leaves ample room for the 2-byte length before a varying text and keeps the integers
      // aligned.
      buffers[i].assign(v.sqllen + 8, 0);
      v.sqldata = reinterpret_cast<char*>(buffers[i].data());
      v.sqlind = &nulls[i];
    }
  }
  std::vector<std::byte> storage;
  std::vector<std::vector<int64_t>> buffers;
  std::vector<short> nulls;
};

// One attachment with at most one transaction at a time. Its calls share the status member, so
// each result has to be checked before the next call overwrites it.
struct RawDb {
  explicit RawDb(const std::string& path) {
    const std::string dpb = DatabaseParams(false);
    isc_attach_database(status, 0, path.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    Check(status, "attach");
  }
  ~RawDb() { isc_detach_database(status, &db); }
  void start() {
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_nowait};
    isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
    Check(status, "start");
  }
  void commit() {
    // A successful commit sets tr back to 0, which start needs for the next transaction and which
    // RawInsert tests after its loop.
    isc_commit_transaction(status, &tr);
    Check(status, "commit");
  }
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
};

void RawInsert(const std::string& path, int64_t rows) {
  RawDb raw(path);
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(raw.status, &raw.db, &st);
  Check(raw.status, "allocate");
  // Preparing needs a transaction, but the statement outlives it. This short one is committed at
  // once, and the loop runs the same statement under its own transactions.
  raw.start();
  isc_dsql_prepare(raw.status, &raw.tr, &st, 0, kInsert, SQL_DIALECT_V6, nullptr);
  Check(raw.status, "prepare insert");
  raw.commit();
  RawVars in(5);
  // Fills in the type and length of the five parameters, from which allocate sizes the buffers.
  isc_dsql_describe_bind(raw.status, &st, SQLDA_VERSION1, in.da());
  Check(raw.status, "describe bind");
  in.allocate();
  XSQLVAR* v = in.da()->sqlvar;
  for (int64_t i = 0; i < rows; ++i) {
    // Transactions open at rows 0, 100, 200 and close after rows 99, 199, 299. With 250 rows, the
    // last 50 are left to the commit after the loop.
    if (i % kCommitEvery == 0) raw.start();
    *reinterpret_cast<ISC_LONG*>(v[0].sqldata) = static_cast<ISC_LONG>(i);
    *reinterpret_cast<short*>(v[1].sqldata) =
        static_cast<short>(NameText(v[1].sqldata + 2, v[1].sqllen, i));
    *reinterpret_cast<ISC_INT64*>(v[2].sqldata) = Amount(i);
    auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(v[3].sqldata);
    // Row 90000 has day offset 1 and second 3600, so it gets date 60311 (2024-01-02) and time
    // 36000000 (01:00:00), as ISC_TIME counts ten-thousandths of a second.
    ts->timestamp_date = static_cast<ISC_DATE>(kBaseIscDate + DayOffset(i));
    ts->timestamp_time = static_cast<ISC_TIME>(SecondOfDay(i) * 10000);
    *v[4].sqlind = NoteIsNull(i) ? -1 : 0;
    // For a null note the buffer keeps the text of an earlier row, which the indicator of -1 makes
    // the library ignore.
    if (!NoteIsNull(i))
      *reinterpret_cast<short*>(v[4].sqldata) =
          static_cast<short>(NoteText(v[4].sqldata + 2, v[4].sqllen, i));
    isc_dsql_execute(raw.status, &raw.tr, &st, SQLDA_VERSION1, in.da());
    Check(raw.status, "insert");
    if (i % kCommitEvery == kCommitEvery - 1) raw.commit();
  }
  // tr is still set only when the row count is not a multiple of kCommitEvery.
  if (raw.tr) raw.commit();
  isc_dsql_free_statement(raw.status, &st, DSQL_drop);
}

Checksum RawRead(const std::string& path) {
  RawDb raw(path);
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(raw.status, &raw.db, &st);
  Check(raw.status, "allocate");
  raw.start();
  RawVars out(5);
  // Passing the descriptor to the prepare describes the result columns in the same call, so
  // allocate can follow directly.
  isc_dsql_prepare(raw.status, &raw.tr, &st, 0, kSelect, SQL_DIALECT_V6, out.da());
  Check(raw.status, "prepare select");
  out.allocate();
  isc_dsql_execute(raw.status, &raw.tr, &st, SQLDA_VERSION1, nullptr);
  Check(raw.status, "open");
  Checksum sum;
  XSQLVAR* v = out.da()->sqlvar;
  // Each fetch writes into the same buffers, so a row is summed before the next one replaces it.
  while (isc_dsql_fetch(raw.status, &st, SQLDA_VERSION1, out.da()) == 0) {
    ++sum.rows;
    sum.ids += *reinterpret_cast<ISC_LONG*>(v[0].sqldata);
    // A varying text starts with its length as a short, so the byte count is read without touching
    // the characters.
    sum.nameBytes += *reinterpret_cast<short*>(v[1].sqldata);
    sum.amounts += *reinterpret_cast<ISC_INT64*>(v[2].sqldata);
    const auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(v[3].sqldata);
    // Takes the base date and the time unit back out, giving the same day offsets and seconds that
    // AddToChecksum derives from a Timestamp.
    sum.days += ts->timestamp_date - kBaseIscDate;
    sum.seconds += ts->timestamp_time / 10000;
    if (*v[4].sqlind >= 0) sum.notes += *reinterpret_cast<short*>(v[4].sqldata);
  }
  // DSQL_close ends the cursor but keeps the statement, which is dropped after the commit.
  isc_dsql_free_statement(raw.status, &st, DSQL_close);
  raw.commit();
  isc_dsql_free_statement(raw.status, &st, DSQL_drop);
  return sum;
}

tarlic::driver::ConnectParams Params(const std::string& path) {
  tarlic::driver::ConnectParams params;
  params.protocol = "firebird-3.0";
  params.database = path;
  params.user = kUser;
  params.password = kPassword;
  return params;
}

// --- the driver ---

void DriverInsert(const std::string& path, int64_t rows) {
  // The connection is opened inside the measured call, as RawDb does for the raw path, so every
  // path's time includes connecting.
  auto db = tarlic::driver::OpenFirebirdConnection(Params(path));
  DriverInsertRows(*db, rows);
}

Checksum DriverRead(const std::string& path) {
  auto db = tarlic::driver::OpenFirebirdConnection(Params(path));
  return DriverReadRows(*db);
}

// --- the dataset layer (TZQuery with named parameters) ---

std::unique_ptr<tarlic::TZConnection> DataSetConnection(const std::string& path) {
  auto c = std::make_unique<tarlic::TZConnection>();
  c->Protocol = "firebird-3.0";
  c->Database = path;
  c->User = kUser;
  c->Password = kPassword;
  // The opener and the connection fields have to be in place before Open uses them.
  c->SetDriverOpener(&tarlic::driver::OpenFirebirdConnection);
  c->Open();
  return c;
}

void DataSetInsert(const std::string& path, int64_t rows) {
  // The temporary connection lives until the end of the full expression, so it outlasts the query
  // created inside DataSetInsertRows.
  DataSetInsertRows(*DataSetConnection(path), rows);
}

Checksum DataSetRead(const std::string& path) {
  return DataSetReadRows(*DataSetConnection(path));
}

// Wall-clock and process CPU seconds of one piece of work. The CPU figure includes the
// embedded engine's threads and is steadier than the wall clock on a busy machine.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing Measure(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  work();
  Timing t;
  // The processor time is read before the wall clock, mirroring the start. An exception from work
  // passes through and yields no timing.
  t.cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return t;
}

struct PathResult {
  const char* name = "";
  Timing insert;
  Timing read;
  Checksum sum;
};

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 and ends in the usage message below.
  const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  if (rows <= 0) {
    std::fprintf(stderr, "usage: %s [rows] [folder]\n", argv[0]);
    return 1;
  }
  // The raw path must stay first: results[0] is the reference for the ratios and the checksums.
  struct Path {
    const char* name;
    void (*insert)(const std::string&, int64_t);
    Checksum (*read)(const std::string&);
  } paths[] = {
      {"raw libfbclient", RawInsert, RawRead},
      {"tarlic driver", DriverInsert, DriverRead},
      {"tarlic dataset", DataSetInsert, DataSetRead},
  };
  try {
    std::vector<PathResult> results;
    for (const Path& p : paths) {
      // The number of finished results, 0 to 2, gives each path its own file name.
      const std::string file =
          (folder / ("tarlic_fb_bench_" + std::to_string(results.size()) + ".fdb")).string();
      // A file left by a run that stopped on an error would make the creation fail; removing a
      // missing file is no error.
      std::filesystem::remove(file);
      // Creating the database stays outside Measure, so it counts towards no path.
      CreateDatabase(file);
      PathResult r;
      r.name = p.name;
      r.insert = Measure([&] { p.insert(file, rows); });
      r.read = Measure([&] { r.sum = p.read(file); });
      std::filesystem::remove(file);
      results.push_back(r);
    }
    const PathResult& raw = results[0];
    std::printf("%lld rows, commit every %d\n", static_cast<long long>(rows), kCommitEvery);
    std::printf("%-16s %14s %8s %8s %14s %8s %8s\n", "path", "insert rows/s", "ratio", "cpu",
                "read rows/s", "ratio", "cpu");
    bool same = true;
    for (const PathResult& r : results) {
      // Ratios divide raw time by path time: 2.0 s raw against 2.5 s for a path gives 0.800.
      std::printf("%-16s %14.0f %8.3f %8.3f %14.0f %8.3f %8.3f\n", r.name,
                  static_cast<double>(rows) / r.insert.wall, raw.insert.wall / r.insert.wall,
                  raw.insert.cpu / r.insert.cpu, static_cast<double>(rows) / r.read.wall,
                  raw.read.wall / r.read.wall, raw.read.cpu / r.read.cpu);
      same = same && r.sum == raw.sum;
    }
    std::printf(
        "ratio: raw time / path time (1.0 = as fast as raw); cpu: the same on process "
        "CPU time\n");
    // The table is already printed by now, but a mismatch still turns the exit code into 1.
    if (!same) {
      std::fprintf(stderr, "checksums differ: the paths did not store the same rows\n");
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
