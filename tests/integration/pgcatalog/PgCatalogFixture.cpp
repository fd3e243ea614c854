/*
 * Gives each test its own scratch PostgreSQL database and a libpq connection to it, separate from
 * the one a script opens. SetUp fills in the server settings first, since both the database and
 * the connection are built from them. A script run gets its connect lines prepended, and the
 * catalogue queries then read the result over the separate connection, so they see only what the
 * script's session committed.
 */
#include "PgCatalogFixture.h"

namespace tarlic::test {

PgConn::PgConn(const PgServer& server, const std::string& database) : conn_(nullptr, &PQfinish) {
  const std::string port = std::to_string(server.port);
  // Both arrays run in parallel and end at the null keyword; `port` is a named local so that its
  // c_str() stays valid through the connect call.
  const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
  const char* values[] = {server.host.c_str(),     port.c_str(),
                          database.c_str(),        server.user.c_str(),
                          server.password.c_str(), nullptr};
  conn_.reset(PQconnectdbParams(keywords, values, 0));
  if (PQstatus(conn_.get()) != CONNECTION_OK)
    ADD_FAILURE() << "cannot connect to " << database << ": " << PQerrorMessage(conn_.get());
}

void PgConn::Exec(const std::string& sql) {
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn_.get(), sql.c_str()), &PQclear);
  // For several statements in one string, PQexec returns the last result, or that of the statement
  // that failed, so one status check covers them all.
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    ADD_FAILURE() << sql << ": " << PQerrorMessage(conn_.get());
}

Texts PgConn::Rows(const std::string& sql) {
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn_.get(), sql.c_str()), &PQclear);
  Texts rows;
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    ADD_FAILURE() << sql << ": " << PQerrorMessage(conn_.get());
    return rows;
  }
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    std::string row;
    for (int c = 0; c < PQnfields(result.get()); ++c) {
      if (c > 0) row += '|';
      row += PQgetisnull(result.get(), r, c) ? "<null>" : PQgetvalue(result.get(), r, c);
    }
    rows.push_back(row);
  }
  return rows;
}

std::string PgConn::Scalar(const std::string& sql) {
  const Texts rows = Rows(sql);
  if (rows.empty()) return "(no row)";
  // Cuts at the first "|", so "12|ab" gives "12"; with a single column find returns npos and the
  // whole row is kept.
  return rows.front().substr(0, rows.front().find('|'));
}

void PgCatalogTest::SetUp() {
  TARLIC_PG_SERVER_FROM_ENV(server_);
  db_ = NewDatabase();
  pg_ = std::make_unique<PgConn>(server_, db_->name());
}

void PgSourceTest::SetUp() {
  PgCatalogTest::SetUp();
  // A skip or fatal failure in the base SetUp returns only from that function, so it must be
  // checked here before server_ is used.
  if (IsSkipped() || HasFatalFailure()) return;
  src_ = NewDatabase();
  srcPg_ = std::make_unique<PgConn>(server_, src_->name());
}

RunResult PgSourceTest::RunFromSource(const std::string& body) {
  return RunScriptIn(TARLIC_BINARY, dir_, ConnectLine(1, *src_) + ConnectLine(2, *db_) + body);
}

std::unique_ptr<PgScratchDatabase> PgCatalogTest::NewDatabase() const {
  return std::make_unique<PgScratchDatabase>(server_);
}

std::string PgCatalogTest::ConnectLine(int n, const PgScratchDatabase& db) {
  return "Connect" + std::to_string(n) + " \"" + db.Url() + "\";\n";
}

RunResult PgCatalogTest::Run(const std::string& body) {
  return RunScriptIn(TARLIC_BINARY, dir_, ConnectLine(2, *db_) + body);
}

Texts PgCatalogTest::TriggerStates(const std::string& table) {
  // The regclass cast folds an unquoted name to lower case and raises an error for an unknown
  // table; collation "C" keeps the order independent of the database locale.
  return pg_->Rows(
      "select tgname || '=' || tgenabled::text from pg_trigger where not tgisinternal and tgrelid "
      "= "
      "'" +
      table + "'::regclass order by tgname collate \"C\"");
}

Texts PgCatalogTest::ForeignKeys() {
  return pg_->Rows(
      "select conrelid::regclass || '.' || conname || ': ' || pg_get_constraintdef(oid) from "
      "pg_constraint where contype = 'f' order by conrelid::regclass::text, conname");
}

Texts LinesStartingWith(const Texts& lines, std::string_view prefix) {
  Texts found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

}  // namespace tarlic::test
