// A fresh SQLite database file per test, in a temporary folder removed afterwards, with
// helpers to build values, run statements and read whole results through the driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Errors.h"
#include "dataset/Value.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {

using driver::Connection;
using driver::ConnectParams;
using driver::Statement;
using Row = std::vector<Value>;

inline Value Null() {
  return Value();
}
inline Value Bool(bool v) {
  Value r;
  r.setBool(v);
  return r;
}
inline Value Int(int64_t v) {
  Value r;
  r.setInt(v);
  return r;
}
inline Value Dbl(double v) {
  Value r;
  r.setDouble(v);
  return r;
}
inline Value Dec(std::string_view v) {
  Value r;
  r.setDecimal(Decimal::parse(v));
  return r;
}
inline Value Day(int y, int m, int d) {
  Value r;
  r.setDate(Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)});
  return r;
}
inline Time Clock(int h, int n, int s, int micro = 0) {
  return Time{static_cast<uint8_t>(h), static_cast<uint8_t>(n), static_cast<uint8_t>(s),
              static_cast<uint32_t>(micro)};
}
inline Value TimeOfDay(int h, int n, int s, int micro = 0) {
  Value r;
  r.setTime(Clock(h, n, s, micro));
  return r;
}
inline Value Stamp(int y, int m, int d, int h, int n, int s, int micro = 0) {
  Value r;
  r.setTimestamp(
      Timestamp{Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)}, Clock(h, n, s, micro)});
  return r;
}
inline Value Text(std::string_view v) {
  Value r;
  r.setText(v);
  return r;
}
inline Value Bin(std::string_view v) {
  Value r;
  r.setBinary(v);
  return r;
}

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

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarlic-sqlite-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
    auto stmt = (on ? on : db.get())->createStatement();
    stmt->prepare(sql);
    return stmt->execute(params);
  }

  // All rows of a query.
  std::vector<Row> query(std::string_view sql, const Row& params = {}, Connection* on = nullptr) {
    auto stmt = (on ? on : db.get())->createStatement();
    stmt->prepare(sql);
    EXPECT_EQ(stmt->execute(params), -1);
    std::vector<Row> rows;
    Row row(stmt->columns().size());
    while (stmt->fetch(row)) rows.push_back(row);
    return rows;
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

  TempFolder folder;
  std::unique_ptr<Connection> db;
};

}  // namespace tarlic::test
