// SQLite driver throughput against libsqlite3 used directly, on the same work: a prepared
// insert of N rows (integer key, varchar(40), numeric(18,4), timestamp, nullable
// varchar(200)) committing every 100 rows, then a cursor reading them back. Every path
// writes into its own fresh file in WAL mode with synchronous=OFF, so the figures show the
// client-side cost rather than the disk. Prints the best rows/s of three rounds (nine
// reads) for each path and its ratio to the raw rate, by wall clock and by processor time.
//
//   sqlite_driver_bench [rows] [folder]     (defaults: 1000000, the temporary folder)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "BenchRows.h"
#include "dataset/DataSet.h"
#include "dataset/Value.h"
#include "dataset/ZConnection.h"
#include "dataset/ZDataSets.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace {

using namespace bench;

void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

struct RawDb {
  sqlite3* db = nullptr;
  explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Check(db, rc, "open");
    exec("PRAGMA synchronous=OFF");
  }
  ~RawDb() { sqlite3_close_v2(db); }
  void exec(const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }
};

void CreateDatabase(const std::string& path) {
  std::filesystem::remove(path);
  RawDb raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  raw.exec("PRAGMA journal_mode=WAL");
  raw.exec(kCreateTable);
}

// --- libsqlite3 directly: what a careful C program does ---

void RawInsert(const std::string& path, int64_t rows) {
  RawDb raw(path);
  sqlite3_stmt* st = nullptr;
  Check(raw.db, sqlite3_prepare_v2(raw.db, kInsert, -1, &st, nullptr), "prepare insert");
  char name[64], amount[40], stamp[32], note[256];
  for (int64_t i = 0; i < rows; ++i) {
    if (i % kCommitEvery == 0) raw.exec("BEGIN");
    sqlite3_bind_int64(st, 1, i);
    sqlite3_bind_text(st, 2, name, NameText(name, sizeof name, i), SQLITE_STATIC);
    const int64_t a = Amount(i);
    sqlite3_bind_text(
        st, 3, amount,
        std::snprintf(amount, sizeof amount, "%lld.%04lld", static_cast<long long>(a / 10000),
                      static_cast<long long>(a % 10000)),
        SQLITE_STATIC);
    const int64_t s = SecondOfDay(i);
    sqlite3_bind_text(st, 4, stamp,
                      std::snprintf(stamp, sizeof stamp, "2024-01-%02d %02d:%02d:%02d",
                                    static_cast<int>(1 + DayOffset(i)), static_cast<int>(s / 3600),
                                    static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)),
                      SQLITE_STATIC);
    if (NoteIsNull(i))
      sqlite3_bind_null(st, 5);
    else
      sqlite3_bind_text(st, 5, note, NoteText(note, sizeof note, i), SQLITE_STATIC);
    Check(raw.db, sqlite3_step(st), "insert");
    sqlite3_reset(st);
    if (i % kCommitEvery == kCommitEvery - 1) raw.exec("COMMIT");
  }
  if (!sqlite3_get_autocommit(raw.db)) raw.exec("COMMIT");
  sqlite3_finalize(st);
}

int Digits2(const unsigned char* p) {
  return (p[0] - '0') * 10 + (p[1] - '0');
}

Checksum RawRead(const std::string& path) {
  RawDb raw(path);
  sqlite3_stmt* st = nullptr;
  Check(raw.db, sqlite3_prepare_v2(raw.db, kSelect, -1, &st, nullptr), "prepare select");
  Checksum sum;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ++sum.rows;
    sum.ids += sqlite3_column_int64(st, 0);
    sqlite3_column_text(st, 1);
    sum.nameBytes += sqlite3_column_bytes(st, 1);
    sum.amounts += sqlite3_column_type(st, 2) == SQLITE_INTEGER
                       ? sqlite3_column_int64(st, 2) * 10000
                       : std::llround(sqlite3_column_double(st, 2) * 10000);
    const unsigned char* ts = sqlite3_column_text(st, 3);  // yyyy-mm-dd hh:nn:ss
    sum.days += Digits2(ts + 8) - 1;
    sum.seconds += Digits2(ts + 11) * 3600 + Digits2(ts + 14) * 60 + Digits2(ts + 17);
    if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
      sqlite3_column_text(st, 4);
      sum.notes += sqlite3_column_bytes(st, 4);
    }
  }
  Check(raw.db, rc, "fetch");
  sqlite3_finalize(st);
  return sum;
}

tarlic::driver::ConnectParams Params(const std::string& path) {
  tarlic::driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = path;
  return params;
}

void DriverExec(tarlic::driver::Connection& db, const char* sql) {
  auto st = db.createStatement();
  st->prepare(sql);
  st->execute({});
}

// --- the driver ---

void DriverInsert(const std::string& path, int64_t rows) {
  auto db = tarlic::driver::OpenSqliteConnection(Params(path));
  DriverExec(*db, "PRAGMA synchronous=OFF");
  DriverInsertRows(*db, rows);
}

Checksum DriverRead(const std::string& path) {
  auto db = tarlic::driver::OpenSqliteConnection(Params(path));
  return DriverReadRows(*db);
}

// --- the dataset layer (TZQuery with named parameters) ---

std::unique_ptr<tarlic::TZConnection> DataSetConnection(const std::string& path) {
  auto c = std::make_unique<tarlic::TZConnection>();
  c->Protocol = "sqlite-3";
  c->Database = path;
  c->SetDriverOpener(&tarlic::driver::OpenSqliteConnection);
  c->Open();
  tarlic::TZQuery pragma(c.get());
  pragma.SetCommandText("PRAGMA synchronous=OFF");
  pragma.ExecSQL();
  return c;
}

void DataSetInsert(const std::string& path, int64_t rows) {
  DataSetInsertRows(*DataSetConnection(path), rows);
}

Checksum DataSetRead(const std::string& path) {
  return DataSetReadRows(*DataSetConnection(path));
}

// Wall-clock and processor time of one piece of work. On a shared machine the processor
// time of this process is the steadier measure of what each path costs.
struct Timing {
  double wall = 0, cpu = 0;
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Timing Measure(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuSeconds() - cpuStart};
}

// Best (highest) rates seen, by wall clock and by processor time.
struct Rates {
  double wall = 0, cpu = 0;
  void add(int64_t rows, const Timing& t) {
    wall = std::max(wall, static_cast<double>(rows) / t.wall);
    cpu = std::max(cpu, static_cast<double>(rows) / t.cpu);
  }
};

struct Path {
  const char* name;
  void (*insert)(const std::string&, int64_t);
  Checksum (*read)(const std::string&);
};

}  // namespace

int main(int argc, char** argv) {
  const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  constexpr int kRounds = 3;  // the best of three rounds, so that a busy machine blurs less
  const Path paths[] = {
      {"raw libsqlite3", RawInsert, RawRead},
      {"tarlic driver", DriverInsert, DriverRead},
      {"tarlic dataset", DataSetInsert, DataSetRead},
  };
  constexpr size_t kPaths = std::size(paths);
  Rates insertRate[kPaths], readRate[kPaths];
  try {
    const std::string file = (folder / "tarlic_sqlite_bench.db").string();
    Checksum rawSum;
    for (int round = 0; round < kRounds; ++round) {
      for (size_t k = 0; k < kPaths; ++k) {
        const Path& p = paths[k];
        CreateDatabase(file);
        insertRate[k].add(rows, Measure([&] { p.insert(file, rows); }));
        // A read is short, so one slice of a busy machine's time can halve it: best of three.
        Checksum sum;
        for (int read = 0; read < 3; ++read)
          readRate[k].add(rows, Measure([&] { sum = p.read(file); }));
        if (k == 0) {
          rawSum = sum;
        } else if (!(sum == rawSum) || sum.rows != rows) {
          std::fprintf(stderr, "%s read back other rows than the raw path\n", p.name);
          return 1;
        }
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%lld rows, commit every %d, best of %d rounds\n", static_cast<long long>(rows),
              kCommitEvery, kRounds);
  std::printf("%-16s %14s %7s %9s %14s %7s %9s\n", "path", "insert rows/s", "ratio", "cpu ratio",
              "read rows/s", "ratio", "cpu ratio");
  for (size_t k = 0; k < kPaths; ++k)
    std::printf("%-16s %14.0f %7.2f %9.2f %14.0f %7.2f %9.2f\n", paths[k].name, insertRate[k].wall,
                insertRate[k].wall / insertRate[0].wall, insertRate[k].cpu / insertRate[0].cpu,
                readRate[k].wall, readRate[k].wall / readRate[0].wall,
                readRate[k].cpu / readRate[0].cpu);
  return 0;
}
