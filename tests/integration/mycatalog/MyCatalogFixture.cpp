/*
 * Runs SQL by starting the mariadb client as a separate process for each call, and turns its
 * tab-separated output into rows that tests compare as plain text. SetUp creates a scratch
 * database and a client bound to it. Run then puts a connect line for that database before a
 * script and hands it to the executable. The catalogue queries go through the client, not through
 * the program under test, so a snapshot taken before a run can be compared with one taken after
 * it.
 */
#include "MyCatalogFixture.h"

#include <cstdlib>
#include <filesystem>

#include "RunProcess.h"

namespace tarlic::test {

namespace {

constexpr const char* kClient = "/usr/bin/mariadb";

// Output "5\t0\tx\n6\t7\ty\n" gives {"5|0|x", "6|7|y"}. A last line without a line break still
// counts as a row, and a "|" inside a value looks the same as a column boundary.
Texts SplitRows(const std::string& out) {
  Texts rows;
  std::string line;
  for (char c : out) {
    if (c == '\n') {
      rows.push_back(line);
      line.clear();
    } else {
      line += c == '\t' ? '|' : c;
    }
  }
  if (!line.empty()) rows.push_back(line);
  return rows;
}

}  // namespace

// The variable belongs to the whole process and is overwritten each time, so the client
// constructed last decides the password for all of them.
MyClient::MyClient(const MyServer& server, std::string database)
    : server_(server), database_(std::move(database)) {
  // The client reads the password from the environment: it stays off the command line.
  ::setenv("MYSQL_PWD", server_.password.c_str(), 1);
}

std::vector<std::string> MyClient::Args() const {
  // --no-defaults has to be the first option, or the client rejects it.
  return {"--no-defaults", "--protocol=TCP", "--host=" + server_.host,
          "--port=" + std::to_string(server_.port), "--user=" + server_.user,
          "--default-character-set=utf8mb4",
          // Comments in trigger bodies reach the server, as the recovery file asks.
          "--comments", "--database=" + database_};
}

void MyClient::Exec(const std::string& sql) const {
  ProcessOptions options;
  options.workDir = "/";
  options.args = Args();
  options.args.push_back("--execute=" + sql);
  const ProcessResult result = RunProcess(kClient, options);
  // ADD_FAILURE is not fatal: the test goes on after a failed statement.
  if (result.exitCode != 0) ADD_FAILURE() << sql << ": " << result.err;
}

Texts MyClient::Rows(const std::string& sql) const {
  ProcessOptions options;
  options.workDir = "/";
  options.args = Args();
  options.args.insert(options.args.end(), {"--batch", "--skip-column-names", "--execute=" + sql});
  const ProcessResult result = RunProcess(kClient, options);
  if (result.exitCode != 0) ADD_FAILURE() << sql << ": " << result.err;
  // After a failure this still returns whatever rows were printed before it.
  return SplitRows(result.out);
}

std::string MyClient::Scalar(const std::string& sql) const {
  const Texts rows = Rows(sql);
  if (rows.empty()) return "(no row)";
  // The first column of the first row: "5|0|x" gives "5". Without a "|" find returns npos and
  // substr keeps the whole row.
  return rows.front().substr(0, rows.front().find('|'));
}

int MyClient::RunFile(const std::string& path) const {
  ProcessOptions options;
  options.workDir = "/";
  options.args = Args();
  options.stdinFile = path;
  const ProcessResult result = RunProcess(kClient, options);
  if (result.exitCode != 0) ADD_FAILURE() << path << ": " << result.err;
  return result.exitCode;
}

void MyCatalogTest::SetUp() {
  // server_ must be filled first, as the database and the client are both built from it.
  TARLIC_MY_SERVER_FROM_ENV(server_);
  db_ = std::make_unique<MyScratchDatabase>(server_);
  my_ = std::make_unique<MyClient>(server_, db_->name());
}

std::string MyCatalogTest::ConnectLine(int n, const MyScratchDatabase& db) {
  return "Connect" + std::to_string(n) + " \"" + db.Url() + "\";\n";
}

std::string MyCatalogTest::OdbcUrl() const {
  const char* driver = std::getenv("TARLIC_ODBC_MARIADB_DRIVER");
  if (driver == nullptr) return {};
  // The braces keep a driver name with special characters together as one value.
  return "zdbc:odbc:Driver={" + std::string(driver) + "};Server=" + server_.host +
         ";Port=" + std::to_string(server_.port) + ";Database=" + db_->name() +
         ";UID=" + server_.user + ";PWD=" + server_.password + ";CHARSET=utf8mb4";
}

RunResult MyCatalogTest::Run(const std::string& body) {
  return RunScriptIn(TARLIC_BINARY, dir_, ConnectLine(2, *db_) + body);
}

// The name goes into a quoted literal, so pass it as the catalogue stores it, without back quotes.
// ACTION_ORDER is among the columns, so a trigger recreated in another firing position shows up as
// a difference.
Texts MyCatalogTest::Triggers(const std::string& table) const {
  return my_->Rows(
      "select TRIGGER_SCHEMA, TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_SCHEMA, "
      "EVENT_OBJECT_TABLE, ACTION_ORDER, ACTION_STATEMENT, ACTION_ORIENTATION, ACTION_TIMING, "
      "SQL_MODE, DEFINER, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, DATABASE_COLLATION from "
      "information_schema.TRIGGERS where EVENT_OBJECT_SCHEMA = database() and "
      "EVENT_OBJECT_TABLE = '" +
      table + "' order by ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER");
}

// Gives one row per column pair, not per key: a key over two columns and another over one make
// three rows.
Texts MyCatalogTest::ForeignKeys() const {
  return my_->Rows(
      "select r.TABLE_NAME, r.CONSTRAINT_NAME, r.UNIQUE_CONSTRAINT_SCHEMA, "
      "r.UNIQUE_CONSTRAINT_NAME, r.MATCH_OPTION, r.UPDATE_RULE, r.DELETE_RULE, "
      "r.REFERENCED_TABLE_NAME, k.ORDINAL_POSITION, k.POSITION_IN_UNIQUE_CONSTRAINT, "
      "k.COLUMN_NAME, k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME, "
      "k.REFERENCED_COLUMN_NAME from information_schema.REFERENTIAL_CONSTRAINTS r join "
      "information_schema.KEY_COLUMN_USAGE k on k.CONSTRAINT_SCHEMA = r.CONSTRAINT_SCHEMA and "
      "k.CONSTRAINT_NAME = r.CONSTRAINT_NAME and k.TABLE_NAME = r.TABLE_NAME where "
      "r.CONSTRAINT_SCHEMA = database() order by r.TABLE_NAME, r.CONSTRAINT_NAME, "
      "k.ORDINAL_POSITION");
}

Texts MyCatalogTest::RecoveryFiles() const {
  Texts files;
  // The directory order is unspecified, so check the count before relying on the first entry.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("tarlic-recovery-", 0) == 0) files.push_back(entry.path().string());
  }
  return files;
}

}  // namespace tarlic::test
