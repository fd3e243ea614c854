// The plain Connector/C program that MariaDB moves are measured against: it reads the BENCH
// rows of a SQLite file and inserts them into MariaDB one row at a time through one prepared
// statement with bound parameters, committing every N rows, as a hand-written copy would.
//
//   my_raw_insert SQLITE-FILE HOST PORT USER DATABASE [COMMIT-EVERY]
//
// The password comes from MYSQL_PWD, so that it is on no command line. Prints the rows
// inserted.
#include <mysql.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Ends the process without unwinding main, so the closers below do not run on this path; noreturn
// lets callers go on without a return of their own.
[[noreturn]] void Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail);
  std::exit(1);
}

struct MysqlCloser {
  void operator()(MYSQL* m) const { mysql_close(m); }
};
struct StmtCloser {
  void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Statements are declared after their connection in main and so are released before it, which
// matters because sqlite3_close refuses to close a database with unfinalized statements.
struct SqliteStmtCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// A text column into a bound buffer; NULL sets the indicator.
void TakeText(sqlite3_stmt* row, int column, char* buffer, size_t size, unsigned long& length,
              my_bool& isNull) {
  // The text is requested before its size because this call may convert the value, and
  // sqlite3_column_bytes then reports the length of the converted text.
  const unsigned char* text = sqlite3_column_text(row, column);
  isNull = text == nullptr;
  if (isNull) {
    length = 0;
    return;
  }
  length = static_cast<unsigned long>(sqlite3_column_bytes(row, column));
  // The length is capped at the buffer size: 170 bytes for the 160-byte name buffer become 160. No
  // terminator is copied, since the bound length marks the end.
  if (length > size) length = static_cast<unsigned long>(size);
  std::memcpy(buffer, text, length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s SQLITE-FILE HOST PORT USER DATABASE [COMMIT-EVERY]\n", argv[0]);
    return 2;
  }
  const long commitEvery = argc > 6 ? std::atol(argv[6]) : 10000;
  const char* password = std::getenv("MYSQL_PWD");

  sqlite3* rawDb = nullptr;
  if (sqlite3_open_v2(argv[1], &rawDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    Fail("sqlite open", sqlite3_errmsg(rawDb));
  std::unique_ptr<sqlite3, SqliteCloser> db(rawDb);
  sqlite3_stmt* rawRead = nullptr;
  if (sqlite3_prepare_v2(db.get(), "select ID, NAME, AMOUNT, STAMP, NOTE from BENCH", -1, &rawRead,
                         nullptr) != SQLITE_OK)
    Fail("sqlite prepare", sqlite3_errmsg(db.get()));
  std::unique_ptr<sqlite3_stmt, SqliteStmtCloser> read(rawRead);

  std::unique_ptr<MYSQL, MysqlCloser> my(mysql_init(nullptr));
  // The character set has to be chosen before connecting, because it is agreed on during the
  // handshake.
  mysql_options(my.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(my.get(), argv[2], argv[4], password, argv[5],
                          static_cast<unsigned>(std::atoi(argv[3])), nullptr, 0))
    Fail("connect", mysql_error(my.get()));
  // With autocommit off, the inserts between two commits form one transaction.
  mysql_autocommit(my.get(), 0);

  std::unique_ptr<MYSQL_STMT, StmtCloser> insert(mysql_stmt_init(my.get()));
  const char* sql = "insert into bench (id, name, amount, stamp, note) values (?, ?, ?, ?, ?)";
  if (mysql_stmt_prepare(insert.get(), sql, std::strlen(sql)) != 0)
    Fail("prepare", mysql_stmt_error(insert.get()));

  // The bindings hold the addresses of these variables, so they must stay in place while the
  // statement is used. The text buffers allow four bytes per character, the most utf8mb4 needs:
  // 160 bytes for 40 characters.
  long long id = 0;
  char name[40 * 4];
  char amount[64];
  MYSQL_TIME stamp{};
  char note[200 * 4];
  unsigned long lengths[5] = {};
  my_bool nulls[5] = {};
  MYSQL_BIND bind[5];
  // Members not set below have to be zero rather than leftover stack contents.
  std::memset(bind, 0, sizeof bind);
  bind[0].buffer_type = MYSQL_TYPE_LONGLONG;
  bind[0].buffer = &id;
  bind[1].buffer_type = MYSQL_TYPE_STRING;
  bind[1].buffer = name;
  // A decimal parameter is passed as its text, so the amount goes through TakeText like the names.
  bind[2].buffer_type = MYSQL_TYPE_NEWDECIMAL;
  bind[2].buffer = amount;
  bind[3].buffer_type = MYSQL_TYPE_DATETIME;
  bind[3].buffer = &stamp;
  bind[4].buffer_type = MYSQL_TYPE_STRING;
  bind[4].buffer = note;
  for (int i = 0; i < 5; ++i) {
    // Lengths and null flags are bound by address and read at each execute, so one bind serves all
    // rows. Those of the id stay 0: it is never sent as null, and an integer needs no length.
    bind[i].length = &lengths[i];
    bind[i].is_null = &nulls[i];
  }
  if (mysql_stmt_bind_param(insert.get(), bind) != 0) Fail("bind", mysql_stmt_error(insert.get()));

  long rows = 0;
  int step;
  while ((step = sqlite3_step(read.get())) == SQLITE_ROW) {
    id = sqlite3_column_int64(read.get(), 0);
    TakeText(read.get(), 1, name, sizeof name, lengths[1], nulls[1]);
    TakeText(read.get(), 2, amount, sizeof amount, lengths[2], nulls[2]);
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 3));
    nulls[3] = text == nullptr;
    if (text) {
      // Clearing the whole value first keeps fields of the previous row out of this one; parts
      // that sscanf does not reach stay 0.
      stamp = MYSQL_TIME{};
      stamp.time_type = MYSQL_TIMESTAMP_DATETIME;
      std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u", &stamp.year, &stamp.month, &stamp.day,
                  &stamp.hour, &stamp.minute, &stamp.second);
    }
    TakeText(read.get(), 4, note, sizeof note, lengths[4], nulls[4]);
    if (mysql_stmt_execute(insert.get()) != 0) Fail("insert", mysql_stmt_error(insert.get()));
    // The row is counted first, so with the default of 10000 the first commit follows the 10000th
    // insert. The commit is called only when the count is a multiple.
    if (++rows % commitEvery == 0 && mysql_commit(my.get()) != 0)
      Fail("commit", mysql_error(my.get()));
  }
  // The loop ends on any result but a row, so this tells the end of the data from a read error,
  // before the last rows are committed.
  if (step != SQLITE_DONE) Fail("sqlite read", sqlite3_errmsg(db.get()));
  // Commits the rows since the last full batch; after an exact multiple there is nothing left to
  // write.
  if (mysql_commit(my.get()) != 0) Fail("commit", mysql_error(my.get()));
  std::printf("%ld\n", rows);
  return 0;
}
