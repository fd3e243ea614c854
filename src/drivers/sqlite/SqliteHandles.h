// Move-only owners of the two SQLite handles. The connection is closed with
// sqlite3_close_v2, so a statement that outlives its connection object still finalizes
// safely (the database handle stays a zombie until its last statement goes).
#pragma once

#include <sqlite3.h>

#include <utility>

namespace tarlic::driver::sqlite {

class DatabaseHandle {
 public:
  DatabaseHandle() = default;
  explicit DatabaseHandle(sqlite3* db) : db_(db) {}
  DatabaseHandle(const DatabaseHandle&) = delete;
  DatabaseHandle& operator=(const DatabaseHandle&) = delete;
  DatabaseHandle(DatabaseHandle&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  DatabaseHandle& operator=(DatabaseHandle&& other) noexcept {
    if (this != &other) {
      close();
      db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
  }
  ~DatabaseHandle() { close(); }

  void close() {
    if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
  }
  [[nodiscard]] sqlite3* get() const { return db_; }
  // For sqlite3_open_v2, which hands back a handle even when it fails.
  [[nodiscard]] sqlite3** out() {
    close();
    return &db_;
  }

 private:
  sqlite3* db_ = nullptr;
};

class StatementHandle {
 public:
  StatementHandle() = default;
  explicit StatementHandle(sqlite3_stmt* stmt) : stmt_(stmt) {}
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;
  StatementHandle(StatementHandle&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  StatementHandle& operator=(StatementHandle&& other) noexcept {
    if (this != &other) {
      close();
      stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
  }
  ~StatementHandle() { close(); }

  void close() {
    if (stmt_) sqlite3_finalize(std::exchange(stmt_, nullptr));
  }
  [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }
  [[nodiscard]] sqlite3_stmt** out() {
    close();
    return &stmt_;
  }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace tarlic::driver::sqlite
