// One prepared MySQL statement: prepared once, run many times with its parameters bound in
// place (text and bytes are sent from the values themselves). Rows come back one at a time
// from the connection, so memory stays flat however large the result; another command on
// the same connection first reads what is left into memory. A text the server cannot
// prepare (some administrative statements) runs as plain text when it has no parameters.
#pragma once

#include <deque>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/mysql/MysqlBatch.h"
#include "drivers/mysql/MysqlHandles.h"
#include "drivers/mysql/MysqlParamTargets.h"
#include "drivers/mysql/MysqlSession.h"
#include "drivers/mysql/MysqlTypes.h"

namespace tarlic::driver::mysql {

class MysqlStatement final : public Statement {
 public:
  explicit MysqlStatement(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  ~MysqlStatement() override;

  void prepare(std::string_view sql) override;
  const std::vector<ColumnInfo>& params() const override { return params_; }
  const std::vector<ColumnInfo>& columns() const override { return columns_; }
  int64_t execute(std::span<const Value> params) override;
  void executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) override;
  bool fetch(std::span<Value> row) override;
  void closeCursor() override;
  bool cursorOpen() const override { return open_; }

  // ---- for the batched execute (MysqlBatch.cpp) ----
  Session& session() { return *session_; }
  MYSQL_STMT* handle() const { return stmt_.get(); }
  const std::string& sqlText() const { return sql_; }
  bool plainText() const { return plainText_; }
  BatchPlan& batchPlan() { return batchPlan_; }
  // Refused when the server has rolled back the transaction it was prepared in.
  void requireUsable() const { session_->requireUsable(preparedAt_); }
  size_t paramCount() const { return paramSlots_.size(); }
  // Per placeholder: what its column keeps (empty for a text that is no write).
  const std::vector<ParamLimit>& limits() const { return limits_; }
  // Whether `value` fits the column of placeholder `i` without losing digits.
  bool fits(const Value& value, size_t i) const;
  // Binds `binds` as the parameters of the next execute.
  void bindArrays(MYSQL_BIND* binds);

  // The session's call when another command needs the connection while this statement's
  // rows are still arriving: the rest is read into memory.
  void releaseConnection();

 private:
  void requirePrepared() const;
  void bindParams(std::span<const Value> values);
  int64_t executePlain();
  // Reads the fetched row from the bound buffers (growing those a value outgrew).
  void readRow(std::span<Value> row);
  bool fetchPlain(std::span<Value> row);
  void endStream();

  std::shared_ptr<Session> session_;
  StmtHandle stmt_;
  std::string sql_;
  BatchPlan batchPlan_;
  uint64_t preparedAt_ = 0;  // the session's count of server rollbacks at prepare
  bool prepared_ = false;
  bool plainText_ = false;
  std::vector<ColumnInfo> params_;
  std::vector<ColumnInfo> columns_;

  std::vector<ParamLimit> limits_;  // per placeholder: what its column keeps
  bool limited_ = false;            // some placeholder's column cuts digits
  std::vector<ParamSlot> paramSlots_;
  std::vector<MYSQL_BIND> paramBinds_;
  std::vector<ColumnSlot> columnSlots_;
  std::vector<MYSQL_BIND> columnBinds_;

  bool open_ = false;       // a cursor is open
  bool streaming_ = false;  // its rows are still arriving on the connection
  // Rows read ahead when the connection was needed elsewhere; a row that could not be
  // read keeps its failure, raised when its turn comes.
  struct BufferedRow {
    std::vector<Value> values;
    std::exception_ptr error;
  };
  std::deque<BufferedRow> buffered_;
  ResultHandle plainResult_;  // rows of a plain text
};

}  // namespace tarlic::driver::mysql
