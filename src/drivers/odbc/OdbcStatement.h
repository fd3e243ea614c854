// One prepared ODBC statement: prepared and described once, run many times with its
// parameters converted into buffers that are reused row after row; rows are read field by
// field (SQLGetData) so that a long text or blob of any size arrives whole.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/odbc/OdbcBatch.h"
#include "drivers/odbc/OdbcHandles.h"
#include "drivers/odbc/OdbcSession.h"
#include "drivers/odbc/OdbcTypes.h"

namespace tarlic::driver::odbc {

class OdbcStatement final : public Statement {
 public:
  explicit OdbcStatement(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  ~OdbcStatement() override;

  void prepare(std::string_view sql) override;
  const std::vector<ColumnInfo>& params() const override { return params_; }
  const std::vector<ColumnInfo>& columns() const override { return columns_; }
  int64_t execute(std::span<const Value> params) override;
  void executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) override;
  bool fetch(std::span<Value> row) override;
  void closeCursor() override;
  bool cursorOpen() const override { return open_; }

  // ---- for the batched execute (OdbcBatch.cpp) ----
  Session& session() { return *session_; }
  SQLHSTMT handle() const { return stmt_.get(); }
  const std::string& sqlText() const { return sql_; }
  std::vector<ParamSlot>& slots() { return slots_; }
  BatchBuffers& batchBuffers() { return batch_; }
  // Converts one row into the slots and binds them; raises ConversionError (the row's
  // failure) when a value does not fit.
  void bindRow(std::span<const Value> values);
  // Runs the statement with what is bound; the rows affected. Raises the driver's failure.
  int64_t executeBound();
  // Drops what an execute left on the statement (further results, the cursor).
  void finishResults();
  [[noreturn]] void fail(std::string_view context = {}) const;

 private:
  void requirePrepared() const;
  void setOpen(bool open);
  void describeColumns(SQLSMALLINT count);

  std::shared_ptr<Session> session_;
  StmtHandle stmt_;
  std::string sql_;
  std::vector<ColumnInfo> params_;
  std::vector<ColumnInfo> columns_;
  std::vector<ColumnReader> readers_;
  std::vector<ParamSlot> slots_;
  ReadBuffers buffers_;
  BatchBuffers batch_;
  bool open_ = false;
};

}  // namespace tarlic::driver::odbc
