// Scratch databases on the MariaDB test server, scripts run on them by the real tarlic
// executable, and the server's own command line client beside it that reads the catalogue,
// so that a test compares triggers, keys and generators before and after a run with what the
// server itself says.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "ScriptRun.h"
#include "ServerEnv.h"

namespace tarlic::test {

using Texts = std::vector<std::string>;

// The mariadb command line client on one database.
class MyClient {
 public:
  MyClient(const MyServer& server, std::string database);

  // Runs statements (separated by ";"); a failure fails the test.
  void Exec(const std::string& sql) const;
  // Every row of a query, the columns joined by "|" (as the client writes them in batch
  // mode: NULL as "NULL", tabs and line breaks escaped).
  Texts Rows(const std::string& sql) const;
  std::string Scalar(const std::string& sql) const;
  // Feeds a file to the client, as a DBA would; the client's exit code.
  int RunFile(const std::string& path) const;

 private:
  std::vector<std::string> Args() const;

  MyServer server_;
  std::string database_;
};

class MyCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // "Connect<n> "<url>";" for a database.
  static std::string ConnectLine(int n, const MyScratchDatabase& db);
  // The connect string of the test's database through MariaDB Connector/ODBC; empty where
  // the driver is not registered.
  std::string OdbcUrl() const;
  // Runs a script whose first line connects slot 2 to the test's database.
  RunResult Run(const std::string& body);

  // Every column of the catalogue's rows of the triggers of `table` (CREATED left out),
  // by timing, event and firing order.
  Texts Triggers(const std::string& table) const;
  // Every foreign key of the database with its rules and column pairs, by table and name.
  Texts ForeignKeys() const;
  // The recovery files a run left in the test's folder.
  Texts RecoveryFiles() const;

  MyServer server_;
  std::unique_ptr<MyScratchDatabase> db_;
  std::unique_ptr<MyClient> my_;
  ScratchDir dir_;
};

}  // namespace tarlic::test
