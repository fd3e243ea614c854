#include "drivers/odbc/OdbcBatch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>

#include "dataset/Errors.h"
#include "dataset/SqlText.h"
#include "drivers/odbc/OdbcBatchTransaction.h"
#include "drivers/odbc/OdbcError.h"
#include "drivers/odbc/OdbcStatement.h"
#include "util/Strings.h"

namespace tarlic::driver::odbc {
namespace {

// Rows of one array at most: the arrays are kept whole in memory.
constexpr size_t kArrayRows = 1024;
// A status the driver never writes: the row's status was not set.
constexpr SQLUSMALLINT kNoStatus = 0xFFFF;

std::exception_ptr ErrorOf(const Diagnostics& d, std::string_view context = {}) {
  try {
    ThrowError(d, context);
  } catch (...) {
    return std::current_exception();
  }
}

// An insert of one row of values: the only statement whose rows each affect a number of
// rows known without asking (one). A text that may hold a query goes row by row.
bool InsertOfValues(const std::string& sql) {
  if (FirstSqlKeyword(sql) != "INSERT") return false;
  const std::string upper = UpperCase(sql);
  return upper.find("SELECT") == std::string::npos && upper.find("VALUES") != std::string::npos;
}

// Whether two encodings of one parameter can share an array (nulls go with anything).
bool SameKind(const ParamSlot& a, const ParamSlot& b) {
  if (a.length == SQL_NULL_DATA || b.length == SQL_NULL_DATA) return true;
  return a.cType == b.cType && a.sqlType == b.sqlType;
}

// Why the rows of an array stop: the count, and the row whose value does not fit (its
// error) when that is why.
struct Run {
  size_t count = 0;
  std::exception_ptr conversion;
};

// Encodes rows from `first` into the statement's row slots until one does not fit, a
// parameter changes kind, or the array is full.
Run EncodeRun(OdbcStatement& statement, const ParamRows& rows, size_t first) {
  BatchBuffers& b = statement.batchBuffers();
  const size_t width = rows.width;
  // Until the driver has shown that it writes a status per row, an array holds one row: a
  // driver that does not, and stops at a refused row, would leave it unknown which one.
  const size_t most =
      statement.session().paramStatus == ParamStatus::Written ? kArrayRows : size_t{1};
  const size_t last = std::min(rows.count(), first + most);
  if (b.rowSlots.size() < kArrayRows * width) b.rowSlots.resize(kArrayRows * width);
  const std::vector<ParamSlot>& described = statement.slots();
  Run run;
  for (size_t r = first; r < last; ++r) {
    const std::span<const Value> values = rows.row(r);
    ParamSlot* slots = &b.rowSlots[(r - first) * width];
    try {
      for (size_t c = 0; c < width; ++c) {
        slots[c].describedType = described[c].describedType;
        slots[c].describedDigits = described[c].describedDigits;
        try {
          EncodeParam(values[c], statement.session().wide, statement.session().kind, slots[c]);
        } catch (const ConversionError& e) {
          throw ConversionError("parameter " + std::to_string(c + 1) + ": " + e.what());
        }
      }
    } catch (const ConversionError&) {
      run.conversion = std::current_exception();
      return run;
    }
    for (size_t c = 0; c < width && r > first; ++c)
      for (size_t earlier = 0; earlier < r - first; ++earlier)
        if (!SameKind(b.rowSlots[earlier * width + c], slots[c])) return run;
    ++run.count;
  }
  return run;
}

// Binds the `count` encoded rows as arrays, column by column.
void BindArrays(OdbcStatement& statement, size_t width, size_t count) {
  BatchBuffers& b = statement.batchBuffers();
  b.data.resize(width);
  b.lengths.resize(width);
  SQLHSTMT stmt = statement.handle();
  for (size_t c = 0; c < width; ++c) {
    // The kind of the column's first non-null value; all-null columns go as text.
    const ParamSlot* kind = nullptr;
    SQLULEN element = 1;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    for (size_t r = 0; r < count; ++r) {
      const ParamSlot& s = b.rowSlots[r * width + c];
      if (s.length == SQL_NULL_DATA) continue;
      if (!kind) kind = &s;
      element = std::max<SQLULEN>(element, static_cast<SQLULEN>(s.length));
      columnSize = std::max(columnSize, s.columnSize);
      digits = std::max(digits, s.digits);
    }
    std::vector<char>& data = b.data[c];
    std::vector<SQLLEN>& lengths = b.lengths[c];
    data.resize(count * element);
    lengths.resize(count);
    for (size_t r = 0; r < count; ++r) {
      const ParamSlot& s = b.rowSlots[r * width + c];
      lengths[r] = s.length;
      if (s.length != SQL_NULL_DATA && s.length > 0)
        std::memcpy(data.data() + r * element, s.data, static_cast<size_t>(s.length));
    }
    const ParamSlot& first = b.rowSlots[c];
    const SQLSMALLINT cType = kind ? kind->cType : SQL_C_CHAR;
    SQLSMALLINT sqlType = kind ? kind->sqlType : first.sqlType;
    // A run of long and short values goes as the long type.
    if (sqlType == SQL_WVARCHAR && columnSize > 4000) sqlType = SQL_WLONGVARCHAR;
    if (sqlType == SQL_VARCHAR && cType == SQL_C_CHAR && columnSize > 8000)
      sqlType = SQL_LONGVARCHAR;
    if (sqlType == SQL_VARBINARY && columnSize > 8000) sqlType = SQL_LONGVARBINARY;
    if (!Succeeded(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT, cType,
                                    sqlType, columnSize, digits, data.data(),
                                    static_cast<SQLLEN>(element), lengths.data())))
      statement.fail("parameter " + std::to_string(c + 1));
  }
}

// Back to one row per execute: the statement's single execute binds its own buffers.
void EndArrays(SQLHSTMT stmt) {
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

// What one array execute did.
enum class ArrayEnd : uint8_t { Done, Stopped, Unsupported };

// Runs `count` encoded rows, the first being row `first` of the batch, as one array;
// records an outcome for each row the driver accounts for and sets `accounted` to their
// number (the rest run again in the next array). Stopped: a failure wider than its row
// ended the batch.
ArrayEnd RunArray(OdbcStatement& statement, size_t width, size_t count,
                  std::vector<BatchOutcome>& outcomes, size_t& accounted) {
  BatchBuffers& b = statement.batchBuffers();
  SQLHSTMT stmt = statement.handle();
  accounted = 0;
  if (!Succeeded(SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE,
                                reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0)) ||
      !Succeeded(
          SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(count), 0))) {
    EndArrays(stmt);
    return ArrayEnd::Unsupported;
  }
  b.status.assign(count, kNoStatus);
  SQLULEN processed = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, b.status.data(), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
  try {
    BindArrays(statement, width, count);
  } catch (...) {
    EndArrays(stmt);
    throw;
  }
  const SQLRETURN rc = SQLExecute(stmt);
  const bool ran = Succeeded(rc) || rc == SQL_NO_DATA;
  const bool statuses =
      std::any_of(b.status.begin(), b.status.end(), [](SQLUSMALLINT s) { return s != kNoStatus; });
  ArrayEnd end = ArrayEnd::Done;
  if (ran && !statuses) {
    // Every row ran; a driver that counts what it processed may have stopped early.
    accounted = processed > 0 && processed < count ? processed : count;
    for (size_t r = 0; r < accounted; ++r) outcomes.emplace_back().succeed(1);
  } else if (statuses) {
    // A driver that writes statuses and stops at a refused row leaves the rows after the
    // last status it wrote untouched: it never reached them.
    size_t reached = count;
    while (reached > 0 && b.status[reached - 1] == kNoStatus) --reached;
    for (size_t r = 0; r < count; ++r) {
      if (r >= reached) break;  // not run: runs again in the next array
      const SQLUSMALLINT s = b.status[r];
      if (s == SQL_PARAM_SUCCESS || s == SQL_PARAM_SUCCESS_WITH_INFO) {
        outcomes.emplace_back().succeed(1);
      } else if (s == SQL_PARAM_ERROR) {
        const Diagnostics d =
            ReadDiagnostics(SQL_HANDLE_STMT, stmt, statement.session().wide,
                            statement.session().password, static_cast<SQLLEN>(r + 1));
        BatchOutcome& outcome = outcomes.emplace_back();
        outcome.fail(ErrorOf(d));
        if (outcome.scope != FailureScope::Row) {
          accounted = r + 1;
          end = ArrayEnd::Stopped;
          break;
        }
      } else if (s == SQL_PARAM_UNUSED || (s == kNoStatus && r >= processed && processed > 0)) {
        break;  // not run: runs again in the next array
      } else {
        // The driver ran the array as a whole and cannot say which rows took effect.
        const Diagnostics d = ReadDiagnostics(SQL_HANDLE_STMT, stmt, statement.session().wide,
                                              statement.session().password);
        outcomes.emplace_back().fail(std::make_exception_ptr(DatabaseError(
            "the ODBC driver did not say which rows of the batch took effect: " + d.message,
            d.sqlState, d.nativeCode, FailureScope::Object)));
        accounted = r + 1;
        end = ArrayEnd::Stopped;
        break;
      }
      accounted = r + 1;
    }
  } else if (count == 1) {
    // One row and no status: that row is the one refused.
    BatchOutcome& outcome = outcomes.emplace_back();
    outcome.fail(ErrorOf(ReadDiagnostics(SQL_HANDLE_STMT, stmt, statement.session().wide,
                                         statement.session().password)));
    accounted = 1;
    if (outcome.scope != FailureScope::Row) end = ArrayEnd::Stopped;
  } else {
    // Nothing says how far the driver came: what it reports ends the batch.
    const Diagnostics d = ReadDiagnostics(SQL_HANDLE_STMT, stmt, statement.session().wide,
                                          statement.session().password);
    outcomes.emplace_back().fail(std::make_exception_ptr(DatabaseError(
        "the ODBC driver did not say which rows of the batch took effect: " + d.message, d.sqlState,
        d.nativeCode,
        ScopeOfSqlState(d.sqlState) == FailureScope::Connection ? FailureScope::Connection
                                                                : FailureScope::Object)));
    accounted = 1;
    end = ArrayEnd::Stopped;
  }
  // Whether the driver writes a status per row is learnt from the first array that runs.
  ParamStatus& known = statement.session().paramStatus;
  if (known == ParamStatus::Unknown && (statuses || ran))
    known = statuses ? ParamStatus::Written : ParamStatus::NotWritten;
  SQLFreeStmt(stmt, SQL_CLOSE);
  EndArrays(stmt);
  return end;
}

// The rows of the batch from row `first` on, by the plain loop, after the outcomes already
// recorded.
void RunRowByRow(OdbcStatement& statement, const ParamRows& rows, size_t first,
                 std::vector<BatchOutcome>& outcomes) {
  std::vector<BatchOutcome>& rest = statement.batchBuffers().rest;
  const ParamRows tail{rows.values.subspan(first * rows.width), rows.width, rows.stopAtRefusal};
  statement.Statement::executeBatch(tail, rest);
  for (BatchOutcome& o : rest) outcomes.push_back(std::move(o));
}

// The first failed outcome from index `from` on; end() when none failed.
std::vector<BatchOutcome>::iterator FirstFailed(std::vector<BatchOutcome>& outcomes, size_t from) {
  return std::find_if(outcomes.begin() + static_cast<ptrdiff_t>(from), outcomes.end(),
                      [](const BatchOutcome& o) { return !o.ok(); });
}

// A batch that stops at its first refusal, on a connection in auto-commit: arrays inside a
// transaction of the batch's own (OdbcBatchTransaction.h), each committed once it went
// through. An array with a failed row is undone whatever the driver left of it; the rows
// before that row go again as one array, and from that row on the batch goes row by row as
// the plain loop goes, which runs it alone and ends there: so its outcome is its own, even
// when the driver blamed the wrong row of the array (the batch then goes on row by row).
// Whatever else surprises (a commit refused, the rows before the failed one failing again)
// undoes the array and sends it, and the rest, row by row.
void ExecuteToRefusal(OdbcStatement& statement, const ParamRows& rows,
                      std::vector<BatchOutcome>& outcomes) {
  BatchBuffers& b = statement.batchBuffers();
  const size_t width = rows.width;
  const size_t count = rows.count();
  outcomes.clear();
  BatchTransaction own(statement.session());
  if (!own.begin()) return statement.Statement::executeBatch(rows, outcomes);
  size_t next = 0;
  // Undoes the array of row `next` (its outcomes from `kept` on) and goes on row by row from
  // row `from`; when even the undo fails, nothing of the array is known written.
  const auto undoThenRowByRow = [&](size_t kept, size_t from) {
    outcomes.erase(outcomes.begin() + static_cast<ptrdiff_t>(kept), outcomes.end());
    if (std::exception_ptr failure = own.rollback())
      return outcomes.emplace_back().fail(std::move(failure));
    own.end();
    RunRowByRow(statement, rows, from, outcomes);
  };
  while (next < count) {
    const Run run = EncodeRun(statement, rows, next);
    if (run.count > 0) {
      const size_t before = outcomes.size();
      size_t accounted = 0;
      const ArrayEnd end = RunArray(statement, width, run.count, outcomes, accounted);
      if (end == ArrayEnd::Unsupported || (end == ArrayEnd::Done && accounted == 0)) {
        b.arrays = false;  // as in a batch that runs on
        return undoThenRowByRow(before, next);
      }
      const auto failed = FirstFailed(outcomes, before);
      if (failed == outcomes.end()) {
        if (own.commit()) return undoThenRowByRow(before, next);
        next += accounted;
        if (statement.session().paramStatus == ParamStatus::NotWritten) {
          // Learnt just now: arrays of one row each would gain nothing over the plain loop.
          own.end();
          return RunRowByRow(statement, rows, next, outcomes);
        }
        if (accounted < run.count) continue;  // the driver stopped: the rest runs again
      } else {
        const size_t kept = static_cast<size_t>(failed - outcomes.begin()) - before;
        outcomes.erase(outcomes.begin() + static_cast<ptrdiff_t>(before), outcomes.end());
        if (std::exception_ptr failure = own.rollback())
          return outcomes.emplace_back().fail(std::move(failure));
        if (kept > 0) {
          // The rows before the failed one, alone, as they went the first time.
          const ArrayEnd again = RunArray(statement, width, kept, outcomes, accounted);
          if (again != ArrayEnd::Done || accounted != kept ||
              FirstFailed(outcomes, before) != outcomes.end() || own.commit())
            return undoThenRowByRow(before, next);
        }
        own.end();
        return RunRowByRow(statement, rows, next + kept, outcomes);
      }
    }
    if (run.conversion) {
      own.end();
      outcomes.emplace_back().fail(run.conversion);
      return;
    }
  }
  own.end();
}

}  // namespace

void ExecuteOdbcBatch(OdbcStatement& statement, const ParamRows& rows,
                      std::vector<BatchOutcome>& outcomes) {
  BatchBuffers& b = statement.batchBuffers();
  if (b.preparedSql != statement.sqlText()) {
    b.preparedSql = statement.sqlText();
    b.arrays = InsertOfValues(b.preparedSql);
  }
  const size_t width = rows.width;
  // Inside a transaction a driver may undo a whole array to a savepoint of its own when one
  // row is refused (psqlODBC does), while its statuses still call the other rows run: there
  // the rows go one by one. So do they to MySQL and MariaDB, whose driver sends an array as
  // one bulk statement and answers a refused row with no row's status and none processed:
  // which rows took effect depends on the table's engine. A batch that stops at its first
  // refusal commits its own arrays: with a cursor open on the connection, whose transaction
  // a commit may end, it goes row by row too.
  if (!b.arrays || width == 0 || rows.count() < 2 || !statement.columns().empty() ||
      statement.session().inTransaction || statement.session().kind == skMySQL ||
      statement.session().paramStatus == ParamStatus::NotWritten ||
      (rows.stopAtRefusal && statement.session().openCursors > 0))
    return statement.Statement::executeBatch(rows, outcomes);
  if (rows.stopAtRefusal) return ExecuteToRefusal(statement, rows, outcomes);
  outcomes.clear();
  const size_t count = rows.count();
  size_t next = 0;
  while (next < count) {
    const Run run = EncodeRun(statement, rows, next);
    if (run.count > 0) {
      size_t accounted = 0;
      const ArrayEnd end = RunArray(statement, width, run.count, outcomes, accounted);
      if (end == ArrayEnd::Unsupported || (end == ArrayEnd::Done && accounted == 0)) {
        // The driver takes no arrays (or ran none of one): this statement runs row by row
        // from now on.
        b.arrays = false;
        return RunRowByRow(statement, rows, next, outcomes);
      }
      if (end == ArrayEnd::Stopped) return;
      next += accounted;
      if (accounted < run.count) continue;  // the driver stopped: the rest runs again
    }
    if (run.conversion) {
      outcomes.emplace_back().fail(run.conversion);
      ++next;
    }
  }
}

}  // namespace tarlic::driver::odbc
