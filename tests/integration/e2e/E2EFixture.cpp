/*
 * Lets a test reach one database file by two routes: directly through a driver connection held by
 * Db, and by a URL placed in a script that the real executable runs. Both routes build the file
 * path with the same call, so a test can fill a database, run the script, then reopen it to check.
 */
#include "E2EFixture.h"

#include <utility>

#include "DriverRows.h"
#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {

const char* DbKindName(DbKind kind) {
  return kind == DbKind::Sqlite ? "Sqlite" : "Firebird";
}

Db::Db(DbKind kind, std::string path, bool create) {
  driver::ConnectParams params;
  params.database = std::move(path);
  if (create) params.properties.emplace_back("create", "true");
  if (kind == DbKind::Sqlite) {
    params.protocol = "sqlite-3";
    db_ = driver::OpenSqliteConnection(params);
  } else {
    params.protocol = "firebird-3.0";
    params.user = "SYSDBA";
    params.password = "e2e-not-a-secret";
    db_ = driver::OpenFirebirdConnection(params);
  }
}

int64_t Db::Exec(std::string_view sql, const std::vector<Value>& params) {
  return ExecSql(*db_, sql, params);
}

std::vector<Row> Db::Query(std::string_view sql, const std::vector<Value>& params) {
  return QueryRows(*db_, sql, params);
}

int64_t Db::Count(std::string_view table) {
  // A count without grouping yields exactly one row even for an empty table, so both at(0) calls
  // hold; the name is pasted in as SQL text, not bound.
  return Query("select count(*) from " + std::string(table)).at(0).at(0).asInt();
}

std::string E2ETest::Url(DbKind kind, std::string_view name, bool create) const {
  // An empty host, then the absolute path: four slashes in all.
  std::string url = kind == DbKind::Sqlite ? "zdbc:sqlite-3:///" : "zdbc:firebird-3.0:///";
  url += Path(name);
  if (kind == DbKind::Firebird) url += std::string("?UID=SYSDBA;PWD=") + kPassword;
  // Firebird's user properties have already opened the list with "?", so create follows after ";",
  // while for SQLite it is the first property and needs the "?" itself.
  if (create) url += kind == DbKind::Sqlite ? "?create=true" : ";create=true";
  return url;
}

std::unique_ptr<Db> E2ETest::Open(DbKind kind, std::string_view name, bool create) const {
  return std::make_unique<Db>(kind, Path(name), create);
}

RunResult E2ETest::Run(std::string_view script) {
  return RunScriptIn(TARLIC_BINARY, dir_, script);
}

RunResult E2ETest::RunFromConsole(std::string_view script) {
  return RunScriptIn(TARLIC_BINARY, dir_, script, "Con", "stdin.tls");
}

std::vector<std::string> ReportValues(const std::string& log, std::string_view label) {
  return ValuesAfter(LogLines(log), label);
}

}  // namespace tarlic::test
