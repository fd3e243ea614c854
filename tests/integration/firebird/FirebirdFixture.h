// A fresh embedded Firebird database per test, in a temporary folder removed afterwards,
// with small helpers to run statements and read whole results.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Value.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic {

// Readable values in failure messages.
inline void PrintTo(const Value& v, std::ostream* os) {
  *os << DataTypeName(v.type());
  if (v.type() == DataType::Binary)
    *os << "(" << v.bytes().size() << " bytes)";
  else if (!v.isNull())
    *os << "(" << v.asText().substr(0, 100) << ")";
}

}  // namespace tarlic

namespace tarlic::test {

using driver::Connection;
using driver::ConnectParams;
using driver::Statement;
using Row = std::vector<Value>;

inline Value Null() {
  return Value();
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
inline Value Bool(bool v) {
  Value r;
  r.setBool(v);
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
inline Value Clock(int h, int mi, int s, int us) {
  Value r;
  r.setTime(Time{static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s),
                 static_cast<uint32_t>(us)});
  return r;
}
inline Value Stamp(int y, int m, int d, int h, int mi, int s, int us) {
  Value r;
  r.setTimestamp(Timestamp{Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)},
                           Time{static_cast<uint8_t>(h), static_cast<uint8_t>(mi),
                                static_cast<uint8_t>(s), static_cast<uint32_t>(us)}});
  return r;
}

class FirebirdTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarlic-fb-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "test.fdb").string();
    db_ = open({{"create", "true"}});
  }

  void TearDown() override {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Another connection to the test database (or to `path`).
  std::unique_ptr<Connection> open(std::vector<std::pair<std::string, std::string>> properties = {},
                                   std::string path = {}) {
    ConnectParams params;
    params.protocol = "firebird-3.0";
    params.database = path.empty() ? path_ : path;
    params.user = "SYSDBA";
    params.password = "masterkey";
    params.properties = std::move(properties);
    return driver::OpenFirebirdConnection(params);
  }

  static int64_t exec(Connection& db, std::string_view sql, std::vector<Value> params = {}) {
    auto st = db.createStatement();
    st->prepare(sql);
    return st->execute(params);
  }
  int64_t exec(std::string_view sql, std::vector<Value> params = {}) {
    return exec(*db_, sql, std::move(params));
  }

  static std::vector<Row> query(Connection& db, std::string_view sql,
                                std::vector<Value> params = {}) {
    auto st = db.createStatement();
    st->prepare(sql);
    st->execute(params);
    std::vector<Row> rows;
    Row row(st->columns().size());
    while (st->fetch(row)) rows.push_back(row);
    return rows;
  }
  std::vector<Row> query(std::string_view sql, std::vector<Value> params = {}) {
    return query(*db_, sql, std::move(params));
  }

  std::filesystem::path dir_;
  std::string path_;
  std::unique_ptr<Connection> db_;
};

}  // namespace tarlic::test
