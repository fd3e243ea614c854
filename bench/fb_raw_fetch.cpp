// The bare read a programmer writes against libfbclient, as the yardstick of the reading side
// of a move out of Firebird: one thread, a prepared select whose rows are fetched one by one
// into a descriptor with a buffer per column, each row touched (its bytes summed) and
// nothing else done with it. No move can read faster than this loop.
//
//   fb_raw_fetch <database> [table]
//
// The database is named as the client library takes it ("/path/x.fdb" embedded,
// "127.0.0.1/3050:/path/x.fdb" through a server); the login is ISC_USER / ISC_PASSWORD,
// SYSDBA / masterkey when they are not set. Prints the rows fetched and their rate.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "FbRawClient.h"

using namespace fbraw;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fb_raw_fetch <database> [table]\n");
    return 2;
  }
  const std::string table = argc > 2 ? argv[2] : "BENCH";
  const auto begin = std::chrono::steady_clock::now();
  const std::clock_t cpuBegin = std::clock();

  isc_db_handle db = Attach(argv[1], "UTF8");
  isc_tr_handle tr = 0;
  static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
  Check("start transaction");

  std::optional<SelectedRow> selected(std::in_place, &db, &tr, table);
  isc_dsql_execute(status, &tr, &selected->statement, SQL_DIALECT_V6, nullptr);
  Check("open select");
  const short columns = selected->columns;
  long fetched = 0;
  uint64_t sum = 0;  // keeps the loop from being a loop over nothing
  while (selected->Fetch()) {
    for (short i = 0; i < columns; ++i)
      if (selected->nulls[i] >= 0) sum += static_cast<unsigned char>(selected->buffers[i][0]);
    ++fetched;
  }
  selected.reset();
  isc_commit_transaction(status, &tr);
  isc_detach_database(status, &db);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double cpu = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  std::printf("raw fetch: %ld rows in %.2f s: %.0f rows/s, %.2f cpu-s (sum %llu)\n", fetched,
              seconds, fetched / seconds, cpu, static_cast<unsigned long long>(sum));
  return 0;
}
