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
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

isc_db_handle Attach(const char* database) {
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
  isc_db_handle db = 0;
  isc_attach_database(status, 0, database, &db, static_cast<short>(dpb.size()), dpb.data());
  Check("attach");
  return db;
}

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

  // The select, its row described into a descriptor with a buffer per column.
  isc_stmt_handle select = 0;
  isc_dsql_allocate_statement(status, &src, &select);
  Check("allocate select");
  XSQLDA* row = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
  row->version = SQLDA_VERSION1;
  row->sqln = 1;
  const std::string sql = "select * from " + table;
  isc_dsql_prepare(status, &read, &select, 0, sql.c_str(), SQL_DIALECT_V6, row);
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
    var.sqltype |= 1;  // nullable: the indicator is read and written
  }

  // The insert, prepared once, fed with the fetched row's descriptor.
  std::string insert = "insert into " + table + " values (";
  for (short i = 0; i < columns; ++i) insert += i ? ", ?" : "?";
  insert += ")";
  isc_stmt_handle put = 0;
  isc_dsql_allocate_statement(status, &dst, &put);
  Check("allocate insert");
  isc_dsql_prepare(status, &write, &put, 0, insert.c_str(), SQL_DIALECT_V6, nullptr);
  Check("prepare insert");

  isc_dsql_execute(status, &read, &select, SQL_DIALECT_V6, nullptr);
  Check("open select");
  // The rows kept for inserts-only: each column's buffer and indicator, row after row.
  std::vector<char> kept;
  const auto fetch = [&] {
    const ISC_STATUS fetched = isc_dsql_fetch(status, &select, SQL_DIALECT_V6, row);
    if (fetched == 100) return false;
    Check("fetch");
    return true;
  };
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
  isc_dsql_free_statement(status, &select, DSQL_drop);
  isc_dsql_free_statement(status, &put, DSQL_drop);
  isc_commit_transaction(status, &read);
  isc_detach_database(status, &src);
  isc_detach_database(status, &dst);
  std::free(row);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double cpu = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  std::printf("%s: %ld rows in %.2f s: %.0f rows/s, %.2f cpu-s\n",
              insertsOnly ? "raw inserts" : "raw copy", copied, seconds, copied / seconds, cpu);
  return 0;
}
