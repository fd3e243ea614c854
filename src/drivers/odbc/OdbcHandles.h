// Move-only owners of the ODBC driver manager's handles. A connection handle that has
// connected is disconnected before it is freed.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace tarlic::driver::odbc {

template <SQLSMALLINT Type>
class Handle {
 public:
  Handle() = default;
  explicit Handle(SQLHANDLE handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  SQLHANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset() {
    if (handle_ != nullptr) SQLFreeHandle(Type, std::exchange(handle_, nullptr));
  }

 private:
  SQLHANDLE handle_ = nullptr;
};

using EnvHandle = Handle<SQL_HANDLE_ENV>;
using StmtHandle = Handle<SQL_HANDLE_STMT>;

// The connection handle, and whether it is connected (then it is disconnected first).
class DbcHandle {
 public:
  DbcHandle() = default;
  explicit DbcHandle(SQLHANDLE handle) : handle_(handle) {}
  DbcHandle(DbcHandle&&) noexcept = default;
  DbcHandle& operator=(DbcHandle&&) noexcept = default;
  ~DbcHandle() {
    if (connected_ && handle_) SQLDisconnect(handle_.get());
  }

  SQLHANDLE get() const { return handle_.get(); }
  void markConnected() { connected_ = true; }

 private:
  Handle<SQL_HANDLE_DBC> handle_;
  bool connected_ = false;
};

}  // namespace tarlic::driver::odbc
