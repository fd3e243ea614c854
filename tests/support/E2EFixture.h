// End-to-end tests: databases of a backend (Backend.h) made for the test, a script run by
// the real tarlic executable, then the log, the exit code and the destination's content
// checked through the drivers again.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "LogLines.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "Values.h"
#include "backends/Backend.h"
#include "dataset/Driver.h"

namespace tarlic::test {

// The backends the tests that are about one of them name.
const Backend& Sqlite();
const Backend& Firebird();

// One database of the test, opened directly through its driver. An embedded engine keeps
// a file to one process, so a Db must be closed (destroyed) before tarlic runs on it.
class Db {
 public:
  explicit Db(const driver::ConnectParams& params);
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  int64_t Exec(std::string_view sql, const std::vector<Value>& params = {});
  std::vector<Row> Query(std::string_view sql, const std::vector<Value>& params = {});
  int64_t Count(std::string_view table);
  driver::Connection& Connection() { return *db_; }

 private:
  std::unique_ptr<driver::Connection> db_;
};

class E2ETest : public ::testing::Test {
 protected:
  // The password every embedded Firebird connection of these tests gives; the embedded
  // engine does not check it, and no log may ever show it.
  std::string Password() const { return Firebird().Params(dir_, "x").password; }

  std::string Path(std::string_view name) const { return dir_.File(name); }
  // The zdbc URL of the database `name` of `backend` (a file of the test folder for an
  // embedded one: `name` and the backend's file extension).
  std::string Url(const Backend& backend, std::string_view name) const;
  // Opens the database `name` of `backend`; `create` makes it first, empty.
  std::unique_ptr<Db> Open(const Backend& backend, std::string_view name, bool create = false);

  // An empty SQLite "src" and a Firebird "dst" whose table T (ID, P_ID, NAME) has a trigger
  // T_BI that marks the rows it sees and a foreign key FK_T_P to P (which holds ID 1): what a
  // script switches off before a move and the end of the run switches on again.
  void MakeFirebirdDestinationWithTriggerAndKey();

  // Runs `script` (written to a file of the test folder) with a log file there.
  RunResult Run(std::string_view script) { return RunScriptIn(TARLIC_BINARY, dir_, script); }
  // Runs with the script read from standard input (the console) and the log in a file;
  // a lone ";" is an empty statement only there.
  RunResult RunFromConsole(std::string_view script) {
    return RunScriptIn(TARLIC_BINARY, dir_, script, "Con", "stdin.tls");
  }

  ScratchDir dir_;
  // The databases the test made, dropped after it where they live on a server.
  std::vector<std::unique_ptr<TestDatabase>> made_;
};

// An end-to-end test run on every backend, or on every pair of them.
class BackendE2ETest : public E2ETest, public ::testing::WithParamInterface<const Backend*> {
 protected:
  void SetUp() override { TARLIC_REQUIRE_BACKEND(*GetParam()); }
};

using BackendPair = std::tuple<const Backend*, const Backend*>;
class BackendPairE2ETest : public E2ETest, public ::testing::WithParamInterface<BackendPair> {
 protected:
  void SetUp() override {
    TARLIC_REQUIRE_BACKEND(*std::get<0>(GetParam()));
    TARLIC_REQUIRE_BACKEND(*std::get<1>(GetParam()));
  }
  const Backend& Source() const { return *std::get<0>(GetParam()); }
  const Backend& Dest() const { return *std::get<1>(GetParam()); }
};
// "SqliteToFirebird" and the like.
std::string BackendPairName(const ::testing::TestParamInfo<BackendPair>& info);

// `name` in the server's quotes, always (inner quotes doubled): the tests make their objects
// without relying on the program's own rules for when a name needs them.
std::string QuotedName(const Backend& backend, std::string_view name);

// The value after "label" on the report lines of a log, in order of appearance.
std::vector<std::string> ReportValues(const std::string& log, std::string_view label);

}  // namespace tarlic::test
