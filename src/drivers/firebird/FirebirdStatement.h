// A DSQL statement: prepared once (dialect 3, columns and placeholders described into
// XSQLDAs with their data areas), executed many times with new values.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdBatch.h"
#include "drivers/firebird/FirebirdHandles.h"
#include "drivers/firebird/FirebirdSqlda.h"

namespace tarlic::driver::firebird {

class Session;

class FirebirdStatement final : public Statement {
 public:
  explicit FirebirdStatement(std::shared_ptr<Session> session);
  ~FirebirdStatement() override;
  FirebirdStatement(const FirebirdStatement&) = delete;
  FirebirdStatement& operator=(const FirebirdStatement&) = delete;

  void prepare(std::string_view sql) override;
  const std::vector<ColumnInfo>& params() const override { return paramInfo_; }
  const std::vector<ColumnInfo>& columns() const override { return columnInfo_; }
  // Outside an explicit transaction the statement runs in a transaction of its own that
  // is committed right after, or, for a cursor, when the cursor is closed.
  int64_t execute(std::span<const Value> params) override;
  // Through a server, an insert, update or delete goes in blocks of many rows
  // (FirebirdBatch.h), embedded an insert does; any other statement row by row.
  void executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) override;
  bool fetch(std::span<Value> row) override;
  void closeCursor() override;
  bool cursorOpen() const override { return cursor_ != Cursor::None; }

  // The explicit transaction is about to end: a cursor open in it is closed, and a later
  // fetch says so instead of pretending the rows ran out.
  void explicitTransactionEnding() noexcept;

 private:
  friend class FirebirdBatch;
  enum class Cursor : uint8_t { None, Open, Singleton };

  int queryStatementType();
  bool hasPlan();
  int64_t recordsAffected();
  Transaction& cursorTransaction();
  void abandonCursor() noexcept;
  void attachCodecs(Sqlda& sqlda, const char* what);
  void convertNames(std::vector<ColumnInfo>& infos);

  std::shared_ptr<Session> session_;
  StatementHandle handle_;
  Sqlda in_;
  Sqlda out_;
  std::vector<ColumnInfo> paramInfo_;
  std::vector<ColumnInfo> columnInfo_;
  std::string sql_;  // the prepared text, UTF-8
  std::unique_ptr<FirebirdBatch> batch_;
  bool batchPlanned_ = false;     // batch_ was made (or found impossible) for this text
  std::string scratch_;           // text between a character set and UTF-8, reused row after row
  Transaction own_;               // the statement's own transaction outside an explicit one
  int type_ = 0;                  // isc_info_sql_stmt_*
  bool singleRowInsert_ = false;  // INSERT ... VALUES: rows affected is 1 when it succeeds
  bool prepared_ = false;
  Cursor cursor_ = Cursor::None;
  bool cursorInExplicit_ = false;
  bool singletonDelivered_ = false;
  bool endedWithTransaction_ = false;
};

}  // namespace tarlic::driver::firebird
