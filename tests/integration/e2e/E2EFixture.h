// End-to-end tests: databases made in a temporary folder through the drivers, a script run
// by the real tarlic executable, then the log, the exit code and the destination's content
// checked through the drivers again.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LogLines.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "Values.h"
#include "dataset/Driver.h"

namespace tarlic::test {

enum class DbKind { Sqlite, Firebird };
const char* DbKindName(DbKind kind);

// One database file of the test folder, opened directly through its driver. Firebird
// embedded keeps a file to one process, so a Db must be closed (destroyed) before tarlic
// runs on the same file.
class Db {
 public:
  Db(DbKind kind, std::string path, bool create);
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
  // The password every embedded connection of these tests gives; the embedded engine
  // does not check it, and no log may ever show it.
  static constexpr const char* kPassword = "e2e-not-a-secret";

  std::string Path(std::string_view name) const { return dir_.File(name); }
  // A zdbc URL that opens `name` in the test folder; `create` makes a new database.
  std::string Url(DbKind kind, std::string_view name, bool create = false) const;
  // Opens (and with `create`, makes) a database of the test folder.
  std::unique_ptr<Db> Open(DbKind kind, std::string_view name, bool create = false) const;

  // Runs `script` (written to a file of the test folder) with a log file there.
  RunResult Run(std::string_view script);
  // Runs with the script read from standard input (the console) and the log in a file;
  // a lone ";" is an empty statement only there.
  RunResult RunFromConsole(std::string_view script);

  ScratchDir dir_;
};

// The value after "label" on the report lines of a log, in order of appearance.
std::vector<std::string> ReportValues(const std::string& log, std::string_view label);

}  // namespace tarlic::test
