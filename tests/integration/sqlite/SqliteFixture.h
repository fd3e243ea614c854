// A fresh SQLite database file per test, in a temporary folder removed afterwards, with
// helpers to build values, run statements and read whole results through the driver.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DriverRows.h"
#include "ScratchDir.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {

using driver::Connection;
using driver::ConnectParams;
using driver::Statement;

// "Decimal 1.5000" and the like, for failure messages; a long text is cut.
inline std::string Describe(const Value& v) {
  if (v.isNull()) return "NULL";
  std::string text = v.asText();
  if (text.size() > 80)
    text = text.substr(0, 80) + "... (" + std::to_string(text.size()) + " bytes)";
  return std::string(DataTypeName(v.type())) + " " + text;
}

// Same type and same value.
inline void ExpectSameValue(const Value& actual, const Value& expected, const std::string& where) {
  EXPECT_EQ(actual.type(), expected.type())
      << where << ": got " << Describe(actual) << ", expected " << Describe(expected);
  EXPECT_TRUE(actual == expected) << where << ": got " << Describe(actual) << ", expected "
                                  << Describe(expected);
}

inline ConnectParams SqliteParams(const std::filesystem::path& file,
                                  std::vector<std::pair<std::string, std::string>> props = {}) {
  ConnectParams p;
  p.protocol = "sqlite-3";
  p.database = file.string();
  p.properties = std::move(props);
  return p;
}

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override { db = open({{"create", "true"}}); }

  std::unique_ptr<Connection> open(std::vector<std::pair<std::string, std::string>> props = {}) {
    return driver::OpenSqliteConnection(SqliteParams(file(), std::move(props)));
  }
  std::filesystem::path file() const { return folder.path() / "test.db"; }

  // Runs one statement with parameters on `on` (default: db), giving rows affected.
  int64_t exec(std::string_view sql, const Row& params = {}, Connection* on = nullptr) {
    return ExecSql(on ? *on : *db, sql, params);
  }

  // All rows of a query.
  std::vector<Row> query(std::string_view sql, const Row& params = {}, Connection* on = nullptr) {
    auto stmt = (on ? on : db.get())->createStatement();
    stmt->prepare(sql);
    EXPECT_EQ(stmt->execute(params), -1);
    return FetchAll(*stmt);
  }

  // The single value of a one-row, one-column query.
  Value scalar(std::string_view sql, const Row& params = {}, Connection* on = nullptr) {
    std::vector<Row> rows = query(sql, params, on);
    if (rows.size() != 1 || rows[0].size() != 1) {
      ADD_FAILURE() << "expected one value from " << sql;
      return Value();
    }
    return rows[0][0];
  }

  ScratchDir folder;
  std::unique_ptr<Connection> db;
};

}  // namespace tarlic::test
