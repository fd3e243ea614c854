/*
 * Opens a SQLite database and runs transactions on it. OpenSqliteConnection reads the properties,
 * opens the file, configures the handle and tries a first query before a SqliteConnection takes
 * the handle over. BEGIN, COMMIT and ROLLBACK all go through run, which prepares each one on first
 * use and keeps it for later calls.
 */
#include "drivers/sqlite/SqliteConnection.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "dataset/Errors.h"
#include "drivers/sqlite/SqliteDriver.h"
#include "drivers/sqlite/SqliteError.h"
#include "drivers/sqlite/SqliteStatement.h"
#include "util/Strings.h"

namespace tarlic::driver {
namespace {

using sqlite::Check;
using sqlite::DatabaseHandle;
using sqlite::StatementHandle;

constexpr int kDefaultBusyTimeoutMs = 5000;

bool FlagProperty(const ConnectParams& params, std::string_view name) {
  const std::string value = params.property(name);
  // A missing property counts as false, but an unrecognised word throws, so a misspelt value is
  // not silently taken as false.
  if (value.empty()) return false;
  for (std::string_view yes : {"true", "1", "yes", "on"})
    if (SameText(value, yes)) return true;
  for (std::string_view no : {"false", "0", "no", "off"})
    if (SameText(value, no)) return false;
  throw DatabaseError("SQLite property " + std::string(name) + "=" + value +
                      ": expected true or false");
}

int BusyTimeout(const ConnectParams& params) {
  const std::string value = params.property("busy_timeout");
  if (value.empty()) return kDefaultBusyTimeoutMs;
  std::optional<int32_t> ms = ParseInt32(value);
  // Zero is accepted and makes SQLite give up at once on a locked database.
  if (!ms || *ms < 0)
    throw DatabaseError("SQLite property busy_timeout=" + value + ": expected milliseconds");
  return *ms;
}

}  // namespace

namespace sqlite {

std::unique_ptr<Statement> SqliteConnection::createStatement() {
  // The statement gets the raw handle, so it must not be used after the connection is gone.
  return std::make_unique<SqliteStatement>(db_.get());
}

void SqliteConnection::startTransaction() {
  run(begin_, "BEGIN");
}

void SqliteConnection::commit() {
  if (inTransaction()) run(commit_, "COMMIT");
}

void SqliteConnection::rollback() {
  if (inTransaction()) run(rollback_, "ROLLBACK");
}

bool SqliteConnection::inTransaction() const {
  // SQLite switches autocommit off at BEGIN and on again when the transaction ends, however it
  // ends.
  return sqlite3_get_autocommit(db_.get()) == 0;
}

void SqliteConnection::run(StatementHandle& cached, const char* sql) {
  sqlite3* db = db_.get();
  if (!cached) Check(db, sqlite3_prepare_v2(db, sql, -1, cached.out(), nullptr), sql);
  int rc = sqlite3_step(cached.get());
  // Resetting before the error is thrown leaves the cached statement ready to run again, for
  // instance after a busy COMMIT. rc still holds the result of the step.
  sqlite3_reset(cached.get());
  if (rc != SQLITE_DONE) ThrowError(db, rc, sql);
}

}  // namespace sqlite

std::unique_ptr<Connection> OpenSqliteConnection(const ConnectParams& params) {
  const std::string& path = params.database;
  if (path.empty()) throw DatabaseError("SQLite: the connect string names no database file");
  const bool create = FlagProperty(params, "create");
  const int busyTimeout = BusyTimeout(params);

  // Without create, a mistyped path must fail here rather than leave a new empty database
  // behind and fail later with "no such table".
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  // NOMUTEX turns off SQLite's own locking of the handle, so two threads must not use the
  // connection at the same time.
  if (create) flags |= SQLITE_OPEN_CREATE;
  const std::string where = "cannot open SQLite database \"" + path + "\"";
  DatabaseHandle db;
  int rc = sqlite3_open_v2(path.c_str(), db.out(), flags, nullptr);
  if (rc != SQLITE_OK) {
    std::error_code ec;
    if (!create && path != ":memory:" && !std::filesystem::exists(path, ec))
      throw DatabaseError(where + ": the file does not exist (create=true makes a new one)", {},
                          rc);
    sqlite::ThrowError(db.get(), rc, where);
  }
  sqlite3_extended_result_codes(db.get(), 1);
  // Set before the probe below, which may already meet another connection's lock.
  sqlite3_busy_timeout(db.get(), busyTimeout);
  // SQLite reads the file only when a statement first needs it; reading the schema now
  // makes a file that is not a database fail at connect time.
  {
    StatementHandle probe;
    rc = sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM sqlite_schema", -1, probe.out(),
                            nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe.get());
    // A count yields a row even for an empty schema, so anything but SQLITE_ROW is a failure.
    if (rc != SQLITE_ROW) sqlite::ThrowError(db.get(), rc, where);
  }
  return std::make_unique<sqlite::SqliteConnection>(std::move(db), params.protocol);
}

}  // namespace tarlic::driver
