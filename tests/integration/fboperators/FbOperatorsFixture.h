// Firebird embedded databases made in a temporary folder, a script run on them by the real
// tarlic executable, and readers of what the catalogue says afterwards (triggers, foreign
// keys, generators), so that a test can compare the schema before and after a run.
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

// One Firebird database file opened directly through the driver. The embedded engine keeps
// a file to one process: close (destroy) it before tarlic runs on the same file.
class FbDb {
 public:
  FbDb(const std::string& path, bool create);
  FbDb(const FbDb&) = delete;
  FbDb& operator=(const FbDb&) = delete;

  int64_t Exec(std::string_view sql, const std::vector<Value>& params = {});
  // Runs each statement of the list on its own.
  void ExecAll(const std::vector<std::string>& statements);
  std::vector<Row> Query(std::string_view sql, const std::vector<Value>& params = {});
  int64_t Scalar(std::string_view sql);
  driver::Connection& Connection() { return *db_; }

  // "NAME=0|1" (inactive flag) per user trigger of `table`, by name. The system's own
  // triggers that carry the actions of foreign keys are renamed when a key is re-created.
  std::vector<std::string> TriggerStates(std::string_view table);
  // Every user foreign key as one line: name, table, columns in position order, referenced
  // table and columns in position order, update and delete rules.
  std::vector<std::string> ForeignKeys();
  int64_t Generator(std::string_view name);
  // Every row of `table` ordered by its first column, each row as one text.
  std::vector<std::string> Rows(std::string_view table);

 private:
  std::unique_ptr<driver::Connection> db_;
};

class FbOperatorsTest : public ::testing::Test {
 protected:
  static constexpr const char* kPassword = "fboperators-not-a-secret";

  std::string Path(std::string_view name) const { return dir_.File(name); }
  std::unique_ptr<FbDb> Create(std::string_view name) const;
  std::unique_ptr<FbDb> Open(std::string_view name) const;
  // "Connect<n> <path> SYSDBA <password>;"
  std::string ConnectLine(int n, std::string_view name) const;

  // Runs `script` from a file of the test folder, logging to a file there.
  RunResult Run(std::string_view script);

  ScratchDir dir_;
};

std::string JoinComma(const std::vector<std::string>& items);
// The lines that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           std::string_view prefix);

}  // namespace tarlic::test
