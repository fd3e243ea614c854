// The naive copy a programmer writes against libfbclient, as the yardstick of a Firebird ->
// Firebird move: one thread, the source's rows fetched one by one through a prepared select,
// each inserted at once through a prepared insert that takes the fetched row's own
// descriptor as its parameters, the destination's transaction committed every N rows and at
// the end (the commit points of a move with CommitCount N).
//
//   fb_raw_copy <source database> <destination database> <commit every> [table] [inserts-only]
//
// With "inserts-only" the source's rows are all fetched into memory first and only the
// inserts are timed: the ceiling of any copy whose reading costs the writing nothing.
//
// The databases are named as the client library takes them ("/path/x.fdb" embedded,
// "127.0.0.1/3050:/path/x.fdb" through a server); the login is ISC_USER / ISC_PASSWORD,
// SYSDBA / masterkey when they are not set. Prints the rows copied and their rate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "FbRawClient.h"

namespace {

using namespace fbraw;

isc_tr_handle Start(isc_db_handle* db) {
  isc_tr_handle tr = 0;
  isc_start_transaction(status, &tr, 1, db, 0, nullptr);
  Check("start transaction");
  return tr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: fb_raw_copy <source> <destination> <commit every> [table] "
                 "[inserts-only]\n");
    return 2;
  }
  const long commitEvery = std::atol(argv[3]);
  const std::string table = argc > 4 ? argv[4] : "BENCH";
  const bool insertsOnly = argc > 5 && std::string(argv[5]) == "inserts-only";
  auto begin = std::chrono::steady_clock::now();
  std::clock_t cpuBegin = std::clock();

  isc_db_handle src = Attach(argv[1]);
  isc_db_handle dst = Attach(argv[2]);
  isc_tr_handle read = Start(&src);
  isc_tr_handle write = Start(&dst);

  // The select, its row described into a descriptor with a buffer per column; dropped
  // before the transactions end.
  auto selected = std::make_unique<SelectedRow>(&src, &read, table);
  XSQLDA* row = selected->row;
  const short columns = selected->columns;
  std::vector<std::vector<char>>& buffers = selected->buffers;
  std::vector<short>& nulls = selected->nulls;

  // The insert, prepared once, fed with the fetched row's descriptor.
  std::string insert = "insert into " + table + " values (";
  for (short i = 0; i < columns; ++i) insert += i ? ", ?" : "?";
  insert += ")";
  isc_stmt_handle put = 0;
  isc_dsql_allocate_statement(status, &dst, &put);
  Check("allocate insert");
  isc_dsql_prepare(status, &write, &put, 0, insert.c_str(), SQL_DIALECT_V6, nullptr);
  Check("prepare insert");

  isc_dsql_execute(status, &read, &selected->statement, SQL_DIALECT_V6, nullptr);
  Check("open select");
  // The rows kept for inserts-only: each column's buffer and indicator, row after row.
  std::vector<char> kept;
  const auto fetch = [&] { return selected->Fetch(); };
  const auto insertRow = [&](long& copied) {
    isc_dsql_execute(status, &write, &put, SQL_DIALECT_V6, row);
    Check("insert");
    if (++copied % commitEvery == 0) {
      isc_commit_transaction(status, &write);
      Check("commit");
      write = Start(&dst);
    }
  };
  long copied = 0;
  if (insertsOnly) {
    long fetchedRows = 0;
    while (fetch()) {
      for (short i = 0; i < columns; ++i) {
        kept.insert(kept.end(), buffers[i].begin(), buffers[i].end());
        const char* null = reinterpret_cast<const char*>(&nulls[i]);
        kept.insert(kept.end(), null, null + sizeof(short));
      }
      ++fetchedRows;
    }
    begin = std::chrono::steady_clock::now();
    cpuBegin = std::clock();
    const char* p = kept.data();
    for (long r = 0; r < fetchedRows; ++r) {
      for (short i = 0; i < columns; ++i) {
        std::memcpy(buffers[i].data(), p, buffers[i].size());
        p += buffers[i].size();
        std::memcpy(&nulls[i], p, sizeof(short));
        p += sizeof(short);
      }
      insertRow(copied);
    }
  } else {
    while (fetch()) insertRow(copied);
  }
  isc_commit_transaction(status, &write);
  Check("commit");
  selected.reset();
  isc_dsql_free_statement(status, &put, DSQL_drop);
  isc_commit_transaction(status, &read);
  isc_detach_database(status, &src);
  isc_detach_database(status, &dst);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double cpu = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  std::printf("%s: %ld rows in %.2f s: %.0f rows/s, %.2f cpu-s\n",
              insertsOnly ? "raw inserts" : "raw copy", copied, seconds, copied / seconds, cpu);
  return 0;
}
