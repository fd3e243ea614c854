// What every PostgreSQL driver test needs: the throwaway server that scripts/test.sh starts
// (scripts/pg-server.sh), a database of the test's own on it, and connections to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ServerEnv.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"
#include "drivers/postgres/PostgresDriver.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// One line per outcome: rows affected, or the refusal's SQLSTATE (" (wider)" when it ended
// more than its row).
inline std::vector<std::string> Summary(const std::vector<driver::BatchOutcome>& outcomes) {
  std::vector<std::string> out;
  for (const driver::BatchOutcome& o : outcomes)
    out.push_back(o.ok() ? std::to_string(o.rowsAffected)
                         : o.sqlState + (o.scope == FailureScope::Row ? "" : " (wider)"));
  return out;
}

class PostgresFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TARLIC_PG_SERVER_FROM_ENV(server_);
    db_ = std::make_unique<PgScratchDatabase>(server_);
    conn_ = Open();
  }
  void TearDown() override {
    conn_.reset();
    db_.reset();
  }

  std::unique_ptr<driver::Connection> Open() const {
    return driver::OpenPostgresConnection(db_->Params());
  }

  // Runs a statement without parameters on `conn` (the test's connection by default).
  int64_t Exec(const std::string& sql, driver::Connection* conn = nullptr) {
    auto statement = (conn ? conn : conn_.get())->createStatement();
    statement->prepare(sql);
    return statement->execute({});
  }

  // The rows of a query, each value in its text form ("<null>" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                             driver::Connection* conn = nullptr) {
    auto statement = (conn ? conn : conn_.get())->createStatement();
    statement->prepare(sql);
    statement->execute({});
    std::vector<Value> row(statement->columns().size());
    std::vector<std::vector<std::string>> rows;
    while (statement->fetch(row)) {
      auto& out = rows.emplace_back();
      for (const Value& v : row) out.push_back(v.isNull() ? "<null>" : v.asText());
    }
    return rows;
  }

  // Runs `values` (rows of `width`) through `sql` as one batch on the test's connection:
  // the driver's own batched execute, or with `perRow` the contract's row-by-row loop that
  // the batch must agree with.
  std::vector<driver::BatchOutcome> ExecuteBatch(const std::string& sql,
                                                 const std::vector<Value>& values, size_t width,
                                                 bool perRow = false) {
    auto st = conn_->createStatement();
    st->prepare(sql);
    std::vector<driver::BatchOutcome> outcomes;
    const driver::ParamRows rows{values, width};
    if (perRow)
      st->driver::Statement::executeBatch(rows, outcomes);
    else
      st->executeBatch(rows, outcomes);
    return outcomes;
  }

  // A new SQLite database at `path`, made to be a move's source, and the script lines that
  // connect a move from it (Connect1) to the test's database (Connect2).
  static std::unique_ptr<driver::Connection> CreateSqlite(const std::string& path) {
    driver::ConnectParams params;
    params.protocol = "sqlite-3";
    params.database = path;
    params.properties = {{"create", "true"}};
    return driver::OpenSqliteConnection(params);
  }
  std::string ConnectsFrom(const std::string& sqlitePath) const {
    return "Connect1 \"zdbc:sqlite-3:///" + sqlitePath + "\";\nConnect2 \"" + db_->Url() + "\";\n";
  }

  PgServer server_;
  std::unique_ptr<PgScratchDatabase> db_;
  std::unique_ptr<driver::Connection> conn_;
};

}  // namespace tarlic::test
