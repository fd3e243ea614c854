// The driver contract on a real database: a fresh database of the backend per test, the
// test's connection to it straight through the driver, and helpers to run statements and
// read whole results.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "DriverRows.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"

namespace tarlic::test {

class DriverTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    database_ = CreateDb("driver");
    db_ = open();
  }

  // Another connection to the test's database.
  std::unique_ptr<driver::Connection> open() const { return database_->Connect(); }

  int64_t exec(std::string_view sql, const std::vector<Value>& params = {}) {
    return ExecSql(*db_, sql, params);
  }
  static std::vector<Row> query(driver::Connection& db, std::string_view sql,
                                const std::vector<Value>& params = {}) {
    return QueryRows(db, sql, params);
  }
  std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {}) {
    return QueryRows(*db_, sql, params);
  }
  // count(*) of `table` as `db` (the test's connection by default) sees it.
  int64_t count(std::string_view table, driver::Connection* db = nullptr) {
    return QueryRows(db ? *db : *db_, "SELECT COUNT(*) FROM " + std::string(table))
        .at(0)
        .at(0)
        .asInt();
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<driver::Connection> db_;  // after database_: closes before it goes
};

}  // namespace tarlic::test
