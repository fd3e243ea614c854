// One prepared PostgreSQL statement: prepared and described once (one round trip), run
// many times with its parameters converted into buffers that are reused row after row.
// Rows come back one at a time, so memory stays flat however large the result: a select
// without parameters whose every column has a binary form the driver reads is read through
// COPY TO STDOUT in binary format (one stream, no result object per row), any other query
// in libpq's single-row mode. Inside an explicit transaction each command runs under a savepoint,
// sent with it in one round trip, so that a refused row leaves the transaction usable.
#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/postgres/PostgresBatch.h"
#include "drivers/postgres/PostgresCopyOut.h"
#include "drivers/postgres/PostgresHandles.h"
#include "drivers/postgres/PostgresSession.h"
#include "drivers/postgres/PostgresTypes.h"

namespace tarlic::driver::postgres {

class PostgresStatement final : public Statement {
 public:
  explicit PostgresStatement(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  ~PostgresStatement() override;

  void prepare(std::string_view sql) override;
  const std::vector<ColumnInfo>& params() const override { return params_; }
  const std::vector<ColumnInfo>& columns() const override { return columns_; }
  int64_t execute(std::span<const Value> params) override;
  void executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) override;
  bool fetch(std::span<Value> row) override;
  void closeCursor() override;
  bool cursorOpen() const override { return open_; }

  // ---- for the batched execute (PostgresBatch.cpp) ----
  Session& session() { return *session_; }
  // The server-side name of the prepared statement.
  const std::string& preparedName() const { return name_; }
  // Whether the statement begins or ends a transaction itself (never run under a
  // savepoint).
  bool controlsTransaction() const { return controlsTransaction_; }
  // The text as prepared (placeholders "?"), and what the batched execute keeps about it.
  const std::string& sqlText() const { return sql_; }
  BatchPlan& batchPlan() { return batchPlan_; }
  // Converts one row of values into the parameter arrays below; raises ConversionError
  // (the row's failure) when a value does not fit. The arrays may point into `values`.
  void bindRow(std::span<const Value> values);
  int paramCount() const { return static_cast<int>(slots_.size()); }
  const char* const* paramValues() const { return values_.data(); }
  const int* paramLengths() const { return lengths_.data(); }
  const int* paramFormats() const { return formats_.data(); }
  const std::vector<ParamSlot>& paramSlots() const { return slots_; }
  // Runs the statement, which returns no rows, with the row bound last: under a savepoint
  // inside an explicit transaction. Returns the rows affected; raises the row's failure.
  int64_t executeBound();

  // The session's call when another command needs the connection while this statement's
  // rows are still arriving: the rest is read into memory (`keepRows`) or dropped.
  void releaseConnection(bool keepRows);

 private:
  void requirePrepared() const;
  // The columns that placeholders stand for, and from the catalogue what those columns
  // hold (numeric scales, lengths, digits of a second).
  void findColumnLimits(const std::string& text);
  // The next row's result: buffered, or read from the connection; null at the end.
  ResultHandle nextResult();
  void endStream();
  // The select's rows through COPY: started, and the next row found in the stream.
  void executeCopy();
  bool copyReadsAsPrepared();
  bool nextCopyRow();
  // The connection no longer carries this statement's rows.
  void detachStream();

  std::shared_ptr<Session> session_;
  std::string name_;
  bool controlsTransaction_ = false;
  std::string sql_;
  BatchPlan batchPlan_;
  std::vector<ColumnInfo> params_;
  std::vector<ColumnInfo> columns_;
  std::vector<ColumnReader> readers_;
  bool binaryResults_ = true;

  std::vector<ParamSlot> slots_;
  std::vector<std::string> paramColumns_;  // per placeholder; empty where not known
  std::vector<const char*> values_;
  std::vector<int> lengths_;
  std::vector<int> formats_;

  bool open_ = false;       // a cursor is open
  bool streaming_ = false;  // its rows are still arriving on the connection
  ResultHandle current_;    // the row read at execute, not fetched yet
  std::deque<ResultHandle> buffered_;

  std::string copyText_;       // the COPY that reads the select; empty: single-row mode
  bool copying_ = false;       // the open cursor reads copy_
  bool copyRowReady_ = false;  // copy_ holds a row not fetched yet
  CopyOutStream copy_;
};

}  // namespace tarlic::driver::postgres
