// What every MySQL driver test needs: the throwaway MariaDB server that scripts/test.sh
// starts (scripts/mariadb-server.sh), a database of the test's own on it, and connections
// to it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ServerEnv.h"
#include "dataset/Driver.h"
#include "drivers/mysql/MysqlDriver.h"

namespace tarlic::test {

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

class MysqlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TARLIC_MY_SERVER_FROM_ENV(server_);
    db_ = std::make_unique<MyScratchDatabase>(server_);
    conn_ = Open();
  }
  void TearDown() override {
    conn_.reset();
    db_.reset();
  }

  std::unique_ptr<driver::Connection> Open() const {
    return driver::OpenMysqlConnection(db_->Params());
  }

  // Runs a statement on `conn` (the test's connection by default).
  int64_t Exec(const std::string& sql, std::span<const Value> params = {},
               driver::Connection* conn = nullptr) {
    auto statement = (conn ? conn : conn_.get())->createStatement();
    statement->prepare(sql);
    return statement->execute(params);
  }

  // The rows of a query, each value in its text form ("<null>" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                             driver::Connection* conn = nullptr) {
    auto statement = (conn ? conn : conn_.get())->createStatement();
    statement->prepare(sql);
    statement->execute({});
    std::vector<Value> row(statement->columns().size());
    std::vector<std::vector<std::string>> rows;
    while (statement->fetch(row)) {
      auto& out = rows.emplace_back();
      for (const Value& v : row) out.push_back(v.isNull() ? "<null>" : v.asText());
    }
    return rows;
  }

  // Waits until a statement of a session that `which` picks out of
  // information_schema.PROCESSLIST (for instance "ID = 12") has run for a while, as one
  // waiting for a lock does; false when none has after `seconds`. The process list, unlike
  // the lock tables, is never answered from a cache.
  bool AwaitWaitingStatement(const std::string& which, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Rows("select count(*) from information_schema.PROCESSLIST where COMMAND <> 'Sleep' "
                "and TIME_MS >= 300 and " +
                which)[0][0] == "0") {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  MyServer server_;
  std::unique_ptr<MyScratchDatabase> db_;
  std::unique_ptr<driver::Connection> conn_;
};

}  // namespace tarlic::test
