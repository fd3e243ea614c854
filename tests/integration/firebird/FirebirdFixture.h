// A fresh embedded Firebird database per test, in a temporary folder removed afterwards,
// with small helpers to run statements and read whole results.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DriverRows.h"
#include "ScratchDir.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic::test {

using driver::Connection;
using driver::ConnectParams;
using driver::Statement;

class FirebirdTest : public ::testing::Test {
 public:
  void SetUp() override {
    path_ = dir_.File("test.fdb");
    db_ = open({{"create", "true"}});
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
    return ExecSql(db, sql, params);
  }
  int64_t exec(std::string_view sql, std::vector<Value> params = {}) {
    return exec(*db_, sql, std::move(params));
  }

  static std::vector<Row> query(Connection& db, std::string_view sql,
                                std::vector<Value> params = {}) {
    return QueryRows(db, sql, params);
  }
  std::vector<Row> query(std::string_view sql, std::vector<Value> params = {}) {
    return query(*db_, sql, std::move(params));
  }

  ScratchDir dir_;
  std::string path_;
  std::unique_ptr<Connection> db_;  // after dir_: closes before the folder goes
};

}  // namespace tarlic::test
