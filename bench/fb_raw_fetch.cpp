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
#include <ibase.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

ISC_STATUS_ARRAY status;

void Check(const char* what) {
  if (status[0] == 1 && status[1]) {
    std::fprintf(stderr, "%s failed:\n", what);
    const ISC_STATUS* vector = status;
    char message[512];
    while (fb_interpret(message, sizeof message, &vector)) std::fprintf(stderr, "  %s\n", message);
    std::exit(1);
  }
}

std::string Env(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fb_raw_fetch <database> [table]\n");
    return 2;
  }
  const std::string table = argc > 2 ? argv[2] : "BENCH";
  const auto begin = std::chrono::steady_clock::now();
  const std::clock_t cpuBegin = std::clock();

  const std::string user = Env("ISC_USER", "SYSDBA");
  const std::string password = Env("ISC_PASSWORD", "masterkey");
  std::vector<char> dpb{isc_dpb_version1};
  auto add = [&](char tag, const std::string& value) {
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(value.size()));
    dpb.insert(dpb.end(), value.begin(), value.end());
  };
  add(isc_dpb_user_name, user);
  add(isc_dpb_password, password);
  add(isc_dpb_lc_ctype, "UTF8");
  isc_db_handle db = 0;
  isc_attach_database(status, 0, argv[1], &db, static_cast<short>(dpb.size()), dpb.data());
  Check("attach");
  isc_tr_handle tr = 0;
  static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
  Check("start transaction");

  isc_stmt_handle select = 0;
  isc_dsql_allocate_statement(status, &db, &select);
  Check("allocate select");
  XSQLDA* row = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
  row->version = SQLDA_VERSION1;
  row->sqln = 1;
  const std::string sql = "select * from " + table;
  isc_dsql_prepare(status, &tr, &select, 0, sql.c_str(), SQL_DIALECT_V6, row);
  Check("prepare select");
  const short columns = row->sqld;
  if (columns > row->sqln) {
    std::free(row);
    row = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns)));
    row->version = SQLDA_VERSION1;
    row->sqln = columns;
    isc_dsql_describe(status, &select, SQL_DIALECT_V6, row);
    Check("describe select");
  }
  std::vector<std::vector<char>> buffers(columns);
  std::vector<short> nulls(columns);
  for (short i = 0; i < columns; ++i) {
    XSQLVAR& var = row->sqlvar[i];
    const size_t size = var.sqllen + ((var.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0);
    buffers[i].resize(size + 8);
    var.sqldata = buffers[i].data();
    var.sqlind = &nulls[i];
    var.sqltype |= 1;  // nullable: the indicator is read
  }

  isc_dsql_execute(status, &tr, &select, SQL_DIALECT_V6, nullptr);
  Check("open select");
  long fetched = 0;
  uint64_t sum = 0;  // keeps the loop from being a loop over nothing
  while (isc_dsql_fetch(status, &select, SQL_DIALECT_V6, row) != 100) {
    Check("fetch");
    for (short i = 0; i < columns; ++i)
      if (nulls[i] >= 0) sum += static_cast<unsigned char>(buffers[i][0]);
    ++fetched;
  }
  isc_dsql_free_statement(status, &select, DSQL_drop);
  isc_commit_transaction(status, &tr);
  isc_detach_database(status, &db);
  std::free(row);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double cpu = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  std::printf("raw fetch: %ld rows in %.2f s: %.0f rows/s, %.2f cpu-s (sum %llu)\n", fetched,
              seconds, fetched / seconds, cpu, static_cast<unsigned long long>(sum));
  return 0;
}
