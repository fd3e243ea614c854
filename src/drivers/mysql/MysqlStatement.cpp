/*
 * Runs one SQL text over a connection it shares with other statements and hands out the result row
 * by row. Preparing sets up the parameter and column buffers, or falls back to plain text when the
 * server cannot prepare the text; executing binds the values and leaves the rows arriving on the
 * connection. Fetching then takes rows from one of three places: a stored plain-text result, rows
 * buffered in memory, or the live stream. The session records which statement is streaming and has
 * it buffer its remaining rows before another command goes out.
 */
#include "drivers/mysql/MysqlStatement.h"

#include <mysqld_error.h>

#include <cstring>

#include "dataset/Errors.h"
#include "dataset/SqlText.h"
#include "drivers/mysql/MysqlBatch.h"
#include "drivers/mysql/MysqlError.h"

namespace tarlic::driver::mysql {

MysqlStatement::~MysqlStatement() {
  try {
    closeCursor();
  } catch (...) {
    // A failure while dropping the rest of a result has no one to report to.
  }
}

void MysqlStatement::requirePrepared() const {
  if (!prepared_) throw Error("MySQL statement executed before it was prepared");
}

void MysqlStatement::prepare(std::string_view sql) {
  closeCursor();
  session_->claim(this);
  // Stays false until the end, so that a prepare that throws halfway leaves a statement that
  // execute refuses.
  prepared_ = false;
  plainText_ = false;
  params_.clear();
  columns_.clear();
  columnSlots_.clear();
  columnBinds_.clear();
  sql_.assign(sql);
  batchPlan_.decided = false;
  // While a lost transaction has not been ended, the session runs only statements whose stamp
  // equals its count. One stamped 0 is refused once a rollback makes the count 1, while one
  // prepared after that is stamped 1 and runs.
  preparedAt_ = session_->rollbacks();
  if (!stmt_) {
    stmt_.reset(mysql_stmt_init(session_->conn()));
    if (!stmt_) ThrowError(session_->conn(), "MySQL prepare");
  }
  MYSQL_STMT* s = stmt_.get();
  Session::Wait wait(*session_);
  if (mysql_stmt_prepare(s, sql_.data(), sql_.size()) != 0) {
    if (mysql_stmt_errno(s) != ER_UNSUPPORTED_PS) ThrowStmtError(s);
    // Not preparable: runs as plain text at execute.
    plainText_ = true;
    prepared_ = true;
    return;
  }
  const unsigned long paramCount = mysql_stmt_param_count(s);
  params_.resize(paramCount);
  paramSlots_.resize(paramCount);
  paramBinds_.resize(paramCount);
  limits_.assign(paramCount, {});
  limited_ = false;
  const std::string word = FirstSqlKeyword(sql_);
  // Other statements keep default limits, for which cuts() is false, so they cost no catalogue
  // lookup and no check per value.
  if (paramCount > 0 &&
      (word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE")) {
    limits_ = FindParamLimits(session_->conn(), sql_, paramCount);
    for (size_t i = 0; i < limits_.size(); ++i) {
      params_[i].name = limits_[i].column;
      limited_ = limited_ || limits_[i].cuts();
    }
  }

  // Without result columns there is no metadata and columns_ stays empty, which is how execute
  // tells a row count from a result to fetch.
  ResultHandle meta(mysql_stmt_result_metadata(s));
  if (meta) {
    const unsigned count = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
    columns_.resize(count);
    columnSlots_.resize(count);
    columnBinds_.resize(count);
    for (unsigned i = 0; i < count; ++i) {
      columns_[i] = DescribeField(fields[i]);
      PrepareColumn(fields[i], columnSlots_[i], columnBinds_[i]);
    }
  }
  prepared_ = true;
}

// Needs exactly one value per placeholder. Each value is checked before it is encoded, so one that
// does not fit stops the statement before anything is sent; the value at index 0 is reported as
// "parameter 1".
void MysqlStatement::bindParams(std::span<const Value> values) {
  if (values.size() != paramSlots_.size())
    throw Error("MySQL statement has " + std::to_string(paramSlots_.size()) + " parameters, but " +
                std::to_string(values.size()) + " values were given");
  for (size_t i = 0; i < values.size(); ++i) {
    if (limited_) try {
        CheckFits(values[i], limits_[i]);
      } catch (const ConversionError& e) {
        throw ConversionError("parameter " + std::to_string(i + 1) + ": " + e.what());
      }
    EncodeParam(values[i], paramSlots_[i], paramBinds_[i]);
  }
  if (!paramBinds_.empty() && mysql_stmt_bind_param(stmt_.get(), paramBinds_.data()) != 0)
    ThrowStmtError(stmt_.get());
}

// The check of bindParams as a yes or no. Only a ConversionError means no; other failures pass
// through.
bool MysqlStatement::fits(const Value& value, size_t i) const {
  if (!limited_) return true;
  try {
    CheckFits(value, limits_[i]);
    return true;
  } catch (const ConversionError&) {
    return false;
  }
}

void MysqlStatement::bindArrays(MYSQL_BIND* binds) {
  if (mysql_stmt_bind_param(stmt_.get(), binds) != 0) ThrowStmtError(stmt_.get());
}

// Returns the affected rows, or -1 when there is a result to fetch. A refused statement leaves its
// open cursor alone, since both checks come first. The cursor is closed before the claim because
// claim(this) passes over this statement's own stream.
int64_t MysqlStatement::execute(std::span<const Value> values) {
  requirePrepared();
  requireUsable();
  closeCursor();
  session_->claim(this);
  if (plainText_) {
    if (!values.empty())
      throw Error("MySQL cannot prepare this statement, so it takes no parameters: " + sql_);
    return executePlain();
  }
  bindParams(values);
  MYSQL_STMT* s = stmt_.get();
  Session::Wait wait(*session_);
  // Raised through the session, which must end its own side of the transaction when the server
  // rolled it back with this error.
  if (mysql_stmt_execute(s) != 0) session_->raise(s);
  if (columns_.empty()) {
    const my_ulonglong rows = mysql_stmt_affected_rows(s);
    return rows == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int64_t>(rows);
  }
  if (mysql_stmt_bind_result(s, columnBinds_.data()) != 0) ThrowStmtError(s);
  open_ = true;
  streaming_ = true;
  session_->setStreaming(this);
  return -1;
}

// Stores the whole result at once, so the connection is free again and no stream is registered
// with the session.
int64_t MysqlStatement::executePlain() {
  MYSQL* c = session_->conn();
  Session::Wait wait(*session_);
  if (mysql_real_query(c, sql_.data(), sql_.size()) != 0) session_->raise();
  plainResult_.reset(mysql_store_result(c));
  if (!plainResult_) {
    // No stored result but a nonzero field count means that reading the rows failed; zero means
    // the text returns none.
    if (mysql_field_count(c) != 0) ThrowError(c);
    const my_ulonglong rows = mysql_affected_rows(c);
    return rows == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int64_t>(rows);
  }
  // Its rows arrive as text, whatever their columns' types.
  const unsigned count = mysql_num_fields(plainResult_.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(plainResult_.get());
  columns_.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    columns_[i] = ColumnInfo{};
    columns_[i].name = fields[i].name ? fields[i].name : "";
    columns_[i].type = fields[i].charsetnr == 63 ? DataType::Binary : DataType::Text;
    columns_[i].readOnly = true;
  }
  open_ = true;
  return -1;
}

void MysqlStatement::executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) {
  ExecuteMysqlBatch(*this, rows, outcomes);
}

// First completes values that did not fit their buffers, then converts the row. With a 256-byte
// buffer and a slot.length of 1000, the buffer grows to 1000 and the column is fetched again from
// offset 0.
void MysqlStatement::readRow(std::span<Value> row) {
  MYSQL_STMT* s = stmt_.get();
  bool rebind = false;
  for (size_t i = 0; i < row.size(); ++i) {
    ColumnSlot& slot = columnSlots_[i];
    if (slot.isNull || !slot.variable()) continue;
    if (slot.length > columnBinds_[i].buffer_length) {
      // Longer than any value before it: the buffer grows and the column is read again.
      slot.bytes.resize(slot.length);
      columnBinds_[i].buffer = slot.bytes.data();
      columnBinds_[i].buffer_length = slot.bytes.size();
      if (mysql_stmt_fetch_column(s, &columnBinds_[i], static_cast<unsigned>(i), 0) != 0)
        ThrowStmtError(s);
      rebind = true;
    }
  }
  // The library works on its own copy of the binds, so without this the next fetch would write to
  // the old, freed buffers.
  if (rebind && mysql_stmt_bind_result(s, columnBinds_.data()) != 0) ThrowStmtError(s);
  ReadRowValues(row, [&](size_t i, Value& out) {
    const ColumnSlot& slot = columnSlots_[i];
    if (slot.isNull) return out.clear();
    try {
      ReadColumn(slot, out);
    } catch (const ConversionError& e) {
      throw ConversionError("column " + slot.name + ": " + e.what());
    }
  });
}

bool MysqlStatement::fetch(std::span<Value> row) {
  if (!open_) return false;
  if (row.size() != columns_.size())
    throw Error("MySQL cursor has " + std::to_string(columns_.size()) + " columns, but " +
                std::to_string(row.size()) + " values were given to fetch into");
  if (plainResult_) return fetchPlain(row);
  if (!buffered_.empty()) {
    // Taken off the queue before any rethrow, so an error is reported once and the next fetch
    // moves on.
    BufferedRow front = std::move(buffered_.front());
    buffered_.pop_front();
    // A row whose fetch failed has no values; one with a value that could not be read has
    // the others, as a row read from the connection would.
    if (front.error && front.values.empty()) std::rethrow_exception(front.error);
    for (size_t i = 0; i < row.size(); ++i) row[i].assign(front.values[i]);
    if (front.error) std::rethrow_exception(front.error);
    return true;
  }
  // The stream was handed over and its buffer is used up. If 2 of 5 rows were fetched before that,
  // three more fetches come from memory and the next one ends here.
  if (!streaming_) {
    closeCursor();
    return false;
  }
  MYSQL_STMT* s = stmt_.get();
  int rc = 0;
  {
    Session::Wait wait(*session_);
    rc = mysql_stmt_fetch(s);
  }
  if (rc == MYSQL_NO_DATA) {
    closeCursor();
    return false;
  }
  if (rc == 1) {
    // Copied before closeCursor, because freeing the result can reset the statement's error. A
    // truncated row is not an error here: readRow fetches the long values again.
    const unsigned code = mysql_stmt_errno(s);
    const std::string state = mysql_stmt_sqlstate(s);
    const std::string message = mysql_stmt_error(s) + session_->timeoutNote(code);
    closeCursor();
    ThrowFailure(code, state, message);
  }
  readRow(row);
  return true;
}

bool MysqlStatement::fetchPlain(std::span<Value> row) {
  MYSQL_ROW values = mysql_fetch_row(plainResult_.get());
  if (values == nullptr) {
    closeCursor();
    return false;
  }
  // Values can contain zero bytes, so their lengths come from the library.
  const unsigned long* lengths = mysql_fetch_lengths(plainResult_.get());
  for (size_t i = 0; i < row.size(); ++i) {
    if (values[i] == nullptr)
      row[i].clear();
    else if (columns_[i].type == DataType::Binary)
      row[i].setBinary(std::string_view(values[i], lengths[i]));
    else
      row[i].setText(std::string_view(values[i], lengths[i]));
  }
  return true;
}

// Called by Session::claim before another command is sent. Failures are queued in their row's
// place, so the caller still gets the rows before them and the claiming command does not fail for
// them. A failed fetch ends the reading, an unreadable value only spoils its own row. The cursor
// stays open for the buffered rows.
void MysqlStatement::releaseConnection() {
  if (!streaming_) return;
  MYSQL_STMT* s = stmt_.get();
  while (true) {
    const int rc = mysql_stmt_fetch(s);
    if (rc == MYSQL_NO_DATA) break;
    BufferedRow& row = buffered_.emplace_back();
    if (rc == 1) {
      try {
        ThrowStmtError(s);
      } catch (...) {
        row.error = std::current_exception();
      }
      break;
    }
    row.values.resize(columns_.size());
    try {
      readRow(row.values);
    } catch (...) {
      row.error = std::current_exception();
    }
  }
  endStream();
}

void MysqlStatement::endStream() {
  if (streaming_) mysql_stmt_free_result(stmt_.get());
  streaming_ = false;
  // By now another statement may be the registered one, and its entry must stay.
  if (session_->streaming() == this) session_->setStreaming(nullptr);
}

void MysqlStatement::closeCursor() {
  endStream();
  buffered_.clear();
  plainResult_.reset();
  // A plain text's columns are found anew at each execute; a prepared statement's come from
  // prepare and must survive for the next run.
  if (plainText_) columns_.clear();
  open_ = false;
}

}  // namespace tarlic::driver::mysql
