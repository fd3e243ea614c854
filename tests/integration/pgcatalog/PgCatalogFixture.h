// Scratch databases on the PostgreSQL test server, scripts run on them by the real tarlic
// executable, and a plain libpq connection beside it that reads the catalogue, so that a
// test compares triggers, keys and sequences before and after a run with what the server
// itself says.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDir.h"
#include "ScriptRun.h"
#include "ServerEnv.h"

namespace tarlic::test {

using Texts = std::vector<std::string>;

// One libpq connection to a scratch database, in autocommit.
class PgConn {
 public:
  PgConn(const PgServer& server, const std::string& database);

  // Runs one or more statements; a failure fails the test.
  void Exec(const std::string& sql);
  // Every row of a query, the columns joined by "|" ("<null>" for NULL).
  Texts Rows(const std::string& sql);
  // The first column of the first row.
  std::string Scalar(const std::string& sql);

 private:
  std::unique_ptr<PGconn, void (*)(PGconn*)> conn_;
};

class PgCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A further scratch database, for the other side of a move or a sync.
  std::unique_ptr<PgScratchDatabase> NewDatabase() const;
  // "Connect<n> "<url>";" for a database.
  static std::string ConnectLine(int n, const PgScratchDatabase& db);

  // Runs a script whose first line connects slot 2 to the test's database.
  RunResult Run(const std::string& body);

  // The user triggers of `table` as "name=tgenabled", by name.
  Texts TriggerStates(const std::string& table);
  // Every foreign key as "table.name: definition", by table and name.
  Texts ForeignKeys();

  PgServer server_;
  std::unique_ptr<PgScratchDatabase> db_;
  std::unique_ptr<PgConn> pg_;
  ScratchDir dir_;
};

// A test with a second scratch database beside the test's own: the source of a move or a
// sync, with its own libpq connection.
class PgSourceTest : public PgCatalogTest {
 protected:
  void SetUp() override;

  // Runs a script whose first lines connect slot 1 to the source and slot 2 to the test's
  // database.
  RunResult RunFromSource(const std::string& body);

  std::unique_ptr<PgScratchDatabase> src_;
  std::unique_ptr<PgConn> srcPg_;
};

// The lines of a log that start with `prefix`.
Texts LinesStartingWith(const Texts& lines, std::string_view prefix);

}  // namespace tarlic::test
