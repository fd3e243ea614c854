#include "drivers/postgres/PostgresStatement.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "dataset/Errors.h"
#include "dataset/SqlText.h"
#include "drivers/postgres/PostgresBatch.h"
#include "drivers/postgres/PostgresError.h"
#include "drivers/postgres/PostgresParamTargets.h"
#include "drivers/postgres/PostgresSql.h"
#include "drivers/postgres/PostgresWait.h"

namespace tarlic::driver::postgres {
namespace {

// libpq gives the count as text, such as "3", and an empty string for commands that have none;
// nothing is parsed then and the result stays 0.
int64_t RowsAffected(const PGresult* result) {
  const char* text = PQcmdTuples(const_cast<PGresult*>(result));
  int64_t rows = 0;
  if (text != nullptr) std::from_chars(text, text + std::strlen(text), rows);
  return rows;
}

}  // namespace

// The cursor goes first, so that the connection is not left in the middle of a result. The
// server-side names are only queued here, which sends nothing from a destructor.
PostgresStatement::~PostgresStatement() {
  try {
    closeCursor();
  } catch (...) {
    // A failure while dropping the rest of a result has no one to report to.
  }
  if (!name_.empty()) session_->dropLater(std::move(name_));
  DropSetUpdate(*session_, batchPlan_.setUpdate);
}

void PostgresStatement::requirePrepared() const {
  if (name_.empty()) throw Error("PostgreSQL statement executed before it was prepared");
}

void PostgresStatement::prepare(std::string_view sql) {
  closeCursor();
  session_->claim(this);
  if (!name_.empty()) session_->dropLater(std::move(name_));
  name_.clear();
  params_.clear();
  columns_.clear();
  readers_.clear();
  slots_.clear();
  paramColumns_.clear();
  copyText_.clear();
  session_->flushDrops();

  const std::string text = NumberPlaceholders(sql);
  controlsTransaction_ = ControlsTransaction(sql);
  sql_.assign(sql);
  std::string name = session_->nextName();
  std::array<ResultHandle, 2> results;
  // Prepared and described in one round trip; inside a transaction under a savepoint, as
  // a failed prepare would otherwise abort the transaction.
  session_->piped(results, !controlsTransaction_ && session_->guardCommands(), [&](PGconn* c) {
    return PQsendPrepare(c, name.c_str(), text.c_str(), 0, nullptr) == 1 &&
           PQsendDescribePrepared(c, name.c_str()) == 1;
  });
  name_ = std::move(name);

  const PGresult* described = results[1].get();
  const int paramCount = PQnparams(described);
  params_.resize(static_cast<size_t>(paramCount));
  slots_.resize(static_cast<size_t>(paramCount));
  for (int i = 0; i < paramCount; ++i) {
    const Oid type = PQparamtype(described, i);
    params_[static_cast<size_t>(i)] = DescribeType(type, -1);
    slots_[static_cast<size_t>(i)].type = type;
  }
  findColumnLimits(text);
  values_.assign(slots_.size(), nullptr);
  lengths_.assign(slots_.size(), 0);
  formats_.assign(slots_.size(), 0);

  const int fieldCount = PQnfields(described);
  columns_.resize(static_cast<size_t>(fieldCount));
  readers_.resize(static_cast<size_t>(fieldCount));
  binaryResults_ = true;
  for (int i = 0; i < fieldCount; ++i) {
    const Oid type = PQftype(described, i);
    const int typmod = PQfmod(described, i);
    ColumnInfo& info = columns_[static_cast<size_t>(i)];
    info = DescribeType(type, typmod);
    info.name = PQfname(described, i);
    info.readOnly = PQftable(described, i) == InvalidOid;  // an expression
    ColumnReader& reader = readers_[static_cast<size_t>(i)];
    reader.type = type;
    reader.scale = type == oid::kNumeric && typmod >= 4 ? info.size : -1;
    // One format serves every column of a result: binary when each column has a binary
    // form the driver reads exactly, text otherwise.
    if (!ReadsBinary(type)) binaryResults_ = false;
  }
  // COPY's binary rows carry every column in binary form, and take no parameters.
  if (binaryResults_ && fieldCount > 0 && paramCount == 0) copyText_ = CopyCommandForSelect(sql);
}

void PostgresStatement::findColumnLimits(const std::string& text) {
  ParamTargets targets = FindParamTargets(text, slots_.size());
  paramColumns_ = std::move(targets.columns);
  // The catalogue is asked when a placeholder's column has limits, or is known only by its
  // place (for the messages that name it).
  bool ask = false;
  for (size_t i = 0; i < slots_.size(); ++i)
    ask = ask || targets.places[i] != 0 ||
          (HasColumnLimits(slots_[i].type) && !paramColumns_[i].empty());
  if (!ask || targets.table.empty()) return;
  const char* table = targets.table.c_str();
  ResultHandle result;
  try {
    session_->piped(std::span(&result, 1), session_->guardCommands(), [&](PGconn* c) {
      return PQsendQueryParams(c,
                               "select attname, atttypid, atttypmod from pg_attribute where "
                               "attrelid = $1::regclass and attnum > 0 and not attisdropped "
                               "order by attnum",
                               1, nullptr, &table, nullptr, nullptr, 0) == 1;
    });
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DatabaseError&) {
    return;  // not a table the catalogue knows by that name: the server decides alone
  }
  for (int row = 0; row < PQntuples(result.get()); ++row) {
    const std::string_view column = PQgetvalue(result.get(), row, 0);
    const auto type = static_cast<Oid>(std::strtoul(PQgetvalue(result.get(), row, 1), nullptr, 10));
    const int typmod = std::atoi(PQgetvalue(result.get(), row, 2));
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (targets.places[i] == static_cast<size_t>(row) + 1) paramColumns_[i] = column;
      if (slots_[i].type != type || paramColumns_[i] != column) continue;
      SetColumnLimits(slots_[i], type, typmod);
      if (type == oid::kNumeric) {
        params_[i] = DescribeType(oid::kNumeric, typmod);
        params_[i].name = paramColumns_[i];
      }
    }
  }
}

void PostgresStatement::bindRow(std::span<const Value> values) {
  if (values.size() != slots_.size())
    throw Error("PostgreSQL statement has " + std::to_string(slots_.size()) + " parameters, but " +
                std::to_string(values.size()) + " values were given");
  for (size_t i = 0; i < slots_.size(); ++i) {
    ParamSlot& slot = slots_[i];
    try {
      EncodeParam(values[i], slot);
    } catch (const ConversionError& e) {
      // The column the value was meant for, where the text says it.
      if (!paramColumns_[i].empty())
        throw ConversionError("column " + paramColumns_[i] + ": " + e.what());
      throw ConversionError("parameter " + std::to_string(i + 1) + ": " + e.what());
    }
    values_[i] = slot.value;
    lengths_[i] = slot.length;
    formats_[i] = slot.format;
  }
}

int64_t PostgresStatement::executeBound() {
  PGconn* c = session_->conn();
  const bool guard = !controlsTransaction_ && session_->guardCommands();
  ResultHandle result;
  if (guard) {
    session_->piped(std::span(&result, 1), true, [&](PGconn* conn) {
      return PQsendQueryPrepared(conn, name_.c_str(), paramCount(), paramValues(), paramLengths(),
                                 paramFormats(), 0) == 1;
    });
  } else {
    if (PQsendQueryPrepared(c, name_.c_str(), paramCount(), paramValues(), paramLengths(),
                            paramFormats(), 0) == 1)
      result.reset(WaitLastResult(c));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ThrowError(c, result.get());
  }
  // The server answers COMMIT of a transaction that a failure has aborted with a
  // rollback, and no error: the work must not be reported as saved.
  if (controlsTransaction_ && std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
    const std::string word = FirstSqlKeyword(sql_);
    if (word == "COMMIT" || word == "END")
      throw DatabaseError(
          "COMMIT: the transaction was aborted by an earlier failure and has been rolled back",
          "25P02", 0, FailureScope::Object);
  }
  return RowsAffected(result.get());
}

int64_t PostgresStatement::execute(std::span<const Value> values) {
  requirePrepared();
  closeCursor();
  session_->claim(this);
  bindRow(values);
  if (columns_.empty()) return executeBound();
  if (!copyText_.empty() && copyReadsAsPrepared()) {
    executeCopy();
    return -1;
  }

  PGconn* c = session_->conn();
  if (PQsendQueryPrepared(c, name_.c_str(), paramCount(), paramValues(), paramLengths(),
                          paramFormats(), binaryResults_ ? 1 : 0) != 1)
    ThrowError(c, nullptr);
  PQsetSingleRowMode(c);
  session_->inTransaction();  // noted before the connection turns busy
  streaming_ = true;
  open_ = true;
  session_->setStreaming(this);
  // The first row is read now, so that a statement the server refuses fails here.
  current_ = nextResult();
  return -1;
}

void PostgresStatement::executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) {
  ExecutePostgresBatch(*this, rows, outcomes);
}

bool PostgresStatement::copyReadsAsPrepared() {
  // COPY plans the text anew, and its binary rows carry no types: a table altered since
  // the prepare would be read with the old columns' readers. Described again, the prepared
  // statement shows what it would give now (the server revalidates it); when that is not
  // what was described at prepare, the row path lets the server decide.
  ResultHandle described;
  try {
    session_->piped(std::span(&described, 1), session_->guardCommands(),
                    [&](PGconn* c) { return PQsendDescribePrepared(c, name_.c_str()) == 1; });
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DatabaseError&) {
    return false;
  }
  const PGresult* r = described.get();
  if (PQnfields(r) != static_cast<int>(columns_.size())) return false;
  for (int i = 0; i < PQnfields(r); ++i) {
    const ColumnInfo& was = columns_[static_cast<size_t>(i)];
    const ColumnInfo now = DescribeType(PQftype(r, i), PQfmod(r, i));
    if (PQftype(r, i) != readers_[static_cast<size_t>(i)].type || now.size != was.size ||
        now.precision != was.precision)
      return false;
  }
  return true;
}

void PostgresStatement::executeCopy() {
  PGconn* c = session_->conn();
  if (PQsendQuery(c, copyText_.c_str()) != 1) ThrowError(c, nullptr);
  session_->inTransaction();  // noted before the connection turns busy
  streaming_ = true;
  open_ = true;
  session_->setStreaming(this);
  ResultHandle started(WaitResult(c));
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_OUT) {
    endStream();
    open_ = false;
    ThrowError(c, started.get());
  }
  copying_ = true;
  copy_.start();
  // The first row is read now, so that a statement the server refuses fails here.
  copyRowReady_ = nextCopyRow();
}

bool PostgresStatement::nextCopyRow() {
  try {
    const bool row = copy_.next(session_->conn(), columns_.size());
    if (!copy_.onConnection()) detachStream();
    return row;
  } catch (...) {
    // A failure of the stream ends the cursor, as a failed result ends the row path's.
    if (!copy_.onConnection()) {
      detachStream();
      copy_.clear();
      copying_ = false;
      open_ = false;
    }
    throw;
  }
}

void PostgresStatement::detachStream() {
  streaming_ = false;
  if (session_->streaming() == this) session_->setStreaming(nullptr);
}

ResultHandle PostgresStatement::nextResult() {
  if (!buffered_.empty()) {
    ResultHandle front = std::move(buffered_.front());
    buffered_.pop_front();
    if (PQresultStatus(front.get()) == PGRES_FATAL_ERROR) {
      closeCursor();
      ThrowError(session_->conn(), front.get());
    }
    return front;
  }
  if (!streaming_) return nullptr;
  PGconn* c = session_->conn();
  ResultHandle result(WaitResult(c));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_TUPLES_OK;
  if (status == PGRES_SINGLE_TUPLE) return result;
  endStream();
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return nullptr;
  open_ = false;
  ThrowError(c, result.get());
}

void PostgresStatement::endStream() {
  // What is left after the last row (or a failure) ends with a null.
  PGconn* c = session_->conn();
  while (PGresult* rest = WaitResult(c)) PQclear(rest);
  detachStream();
}

bool PostgresStatement::fetch(std::span<Value> row) {
  if (!open_) return false;
  if (row.size() != columns_.size())
    throw Error("PostgreSQL cursor has " + std::to_string(columns_.size()) + " columns, but " +
                std::to_string(row.size()) + " values were given to fetch into");
  if (copying_) {
    if (!copyRowReady_ && !nextCopyRow()) {
      closeCursor();
      return false;
    }
    copyRowReady_ = false;
    ReadRowValues(row, [&](size_t i, Value& out) {
      const int length = copy_.length(i);
      if (length < 0) return out.clear();
      try {
        ReadField(readers_[i], true, copy_.data(i), length, out);
      } catch (const ConversionError& e) {
        throw ConversionError("column " + columns_[i].name + ": " + e.what());
      }
    });
    return true;
  }
  ResultHandle result = current_ ? std::move(current_) : nextResult();
  if (!result) {
    closeCursor();
    return false;
  }
  const PGresult* r = result.get();
  ReadRowValues(row, [&](size_t i, Value& out) {
    const int field = static_cast<int>(i);
    if (PQgetisnull(r, 0, field)) return out.clear();
    try {
      ReadField(readers_[i], binaryResults_, PQgetvalue(r, 0, field), PQgetlength(r, 0, field),
                out);
    } catch (const ConversionError& e) {
      throw ConversionError("column " + columns_[i].name + ": " + e.what());
    }
  });
  return true;
}

void PostgresStatement::releaseConnection(bool keepRows) {
  if (!streaming_) return;
  PGconn* c = session_->conn();
  if (copying_) {
    copy_.release(c, keepRows, copyRowReady_);
    detachStream();
    return;
  }
  if (keepRows) {
    while (true) {
      ResultHandle result(WaitResult(c));
      if (!result) break;
      const ExecStatusType status = PQresultStatus(result.get());
      if (status == PGRES_SINGLE_TUPLE || status == PGRES_FATAL_ERROR)
        buffered_.push_back(std::move(result));
      if (status != PGRES_SINGLE_TUPLE) break;
    }
  }
  endStream();
}

void PostgresStatement::closeCursor() {
  if (streaming_) releaseConnection(false);
  current_.reset();
  buffered_.clear();
  copy_.clear();
  copying_ = false;
  copyRowReady_ = false;
  open_ = false;
}

}  // namespace tarlic::driver::postgres
