/*
 * Runs one SQL statement through the driver, from preparation to the last row. prepare allocates
 * the handle and describes the parameters and result columns. execute then converts the values
 * into the slots, binds them and runs the statement. A statement with result columns leaves a
 * cursor open, which fetch reads row by row and closes at the end; any other gives its count of
 * affected rows at once. Whether a cursor is open is also counted in the session that the
 * connection's statements share, so setOpen makes each change of open_.
 */
#include "drivers/odbc/OdbcStatement.h"

#include <algorithm>
#include <array>

#include "dataset/Errors.h"
#include "drivers/odbc/OdbcError.h"
#include "drivers/odbc/OdbcSqlite.h"
#include "drivers/odbc/OdbcText.h"

namespace tarlic::driver::odbc {

// A statement may go in the middle of its rows, so it takes its cursor off the session's count
// here. stmt_ is declared after session_ and is therefore freed first, while the connection is
// still held.
OdbcStatement::~OdbcStatement() {
  setOpen(false);
  if (stmt_) SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

// The early return keeps the shared count exact: closing twice takes it from 1 to 0, not to -1.
void OdbcStatement::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  session_->openCursors += open ? 1 : -1;
}

void OdbcStatement::fail(std::string_view context) const {
  ThrowDiagnostics(SQL_HANDLE_STMT, stmt_.get(), session_->wide, session_->password, context);
}

void OdbcStatement::requirePrepared() const {
  if (!stmt_) throw Error("ODBC statement executed before it was prepared");
}

void OdbcStatement::prepare(std::string_view sql) {
  // The cursor is closed through stmt_, so this comes before the reset.
  closeCursor();
  stmt_.reset();
  params_.clear();
  columns_.clear();
  readers_.clear();
  slots_.clear();
  SQLHANDLE stmt = nullptr;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, session_->hdbc(), &stmt)))
    session_->fail("ODBC: cannot allocate a statement");
  // Owns the new handle until the driver accepts the SQL. If anything throws before that, the
  // handle is freed and stmt_ stays empty, so a later execute is refused by requirePrepared.
  StmtHandle handle(stmt);
  SQLRETURN rc;
  if (session_->wide) {
    WideString text;
    Utf8ToWide(sql, text);
    rc = SQLPrepareW(stmt, text.data(), static_cast<SQLINTEGER>(text.size()));
  } else {
    rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                    static_cast<SQLINTEGER>(sql.size()));
  }
  // fail() would read stmt_, which is still empty here.
  if (!Succeeded(rc)) ThrowDiagnostics(SQL_HANDLE_STMT, stmt, session_->wide, session_->password);
  if (session_->kind == skSQLite) CheckSqliteStatement(session_->hdbc(), sql, session_->password);
  stmt_ = std::move(handle);
  sql_.assign(sql);

  SQLSMALLINT paramCount = 0;
  if (!Succeeded(SQLNumParams(stmt, &paramCount))) fail();
  params_.resize(static_cast<size_t>(paramCount));
  slots_.resize(static_cast<size_t>(paramCount));
  for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(paramCount); ++i) {
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    // Not every driver can tell (then the server converts what it is given).
    if (Succeeded(SQLDescribeParam(stmt, i + 1, &type, &size, &digits, &nullable))) {
      params_[i] = DescribeSqlType(type, size, digits, nullable);
      // EncodeParam checks each value against this type: 2.5 for an SQL_INTEGER raises
      // ConversionError, while the decimal 4.000 is sent as the integer 4.
      slots_[i].describedType = type;
      // psqlODBC describes every numeric placeholder with its own default scale (6),
      // whatever the column keeps: only another driver's scale refuses extra places.
      if ((type == SQL_NUMERIC || type == SQL_DECIMAL) && session_->kind != skPostgreSQL)
        slots_[i].describedDigits = digits;
    }
  }
  SQLSMALLINT columnCount = 0;
  if (!Succeeded(SQLNumResultCols(stmt, &columnCount))) fail();
  // A count of 0 leaves columns_ empty, which is how execute knows that the statement is no query.
  describeColumns(columnCount);
}

void OdbcStatement::describeColumns(SQLSMALLINT count) {
  columns_.resize(static_cast<size_t>(count));
  readers_.resize(static_cast<size_t>(count));
  for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(count); ++i) {
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    std::string name;
    SQLSMALLINT nameLength = 0;
    if (session_->wide) {
      std::array<SQLWCHAR, 256> wname{};
      if (!Succeeded(SQLDescribeColW(stmt_.get(), i + 1, wname.data(),
                                     static_cast<SQLSMALLINT>(wname.size()), &nameLength, &type,
                                     &size, &digits, &nullable)))
        fail();
      // The driver reports the full length even when it cut the name: one of 300 units gives the
      // 255 that fit before the terminating zero.
      name = WideToUtf8(wname.data(),
                        std::min<size_t>(static_cast<size_t>(nameLength), wname.size() - 1));
    } else {
      std::array<SQLCHAR, 512> nname{};
      if (!Succeeded(SQLDescribeCol(stmt_.get(), i + 1, nname.data(),
                                    static_cast<SQLSMALLINT>(nname.size()), &nameLength, &type,
                                    &size, &digits, &nullable)))
        fail();
      name.assign(reinterpret_cast<const char*>(nname.data()),
                  std::min<size_t>(static_cast<size_t>(nameLength), nname.size() - 1));
    }
    ColumnInfo& info = columns_[i];
    info = DescribeSqlType(type, size, digits, nullable);
    info.name = std::move(name);
    readers_[i] = ReaderFor(type, digits);
    if (session_->kind == skSQLite)
      DescribeSqliteColumn(session_->hdbc(), stmt_.get(), i + 1, info, readers_[i]);
  }
}

void OdbcStatement::bindRow(std::span<const Value> values) {
  if (values.size() != slots_.size())
    throw Error("ODBC statement has " + std::to_string(slots_.size()) + " parameters, but " +
                std::to_string(values.size()) + " values were given");
  for (size_t i = 0; i < slots_.size(); ++i) {
    ParamSlot& slot = slots_[i];
    try {
      EncodeParam(values[i], session_->wide, session_->kind, slot);
    } catch (const ConversionError& e) {
      throw ConversionError("parameter " + std::to_string(i + 1) + ": " + e.what());
    }
    // The driver keeps these addresses and reads them at SQLExecute. Until then the slots must not
    // move and the caller's values must live, since binary and narrow text are bound where they
    // lie in the value. A null has the negative length SQL_NULL_DATA, so its buffer size is given
    // as 0 and slot.length alone marks it.
    if (!Succeeded(SQLBindParameter(stmt_.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                    slot.cType, slot.sqlType, slot.columnSize, slot.digits,
                                    const_cast<void*>(slot.data), std::max<SQLLEN>(slot.length, 0),
                                    &slot.length)))
      fail("parameter " + std::to_string(i + 1));
  }
}

void OdbcStatement::finishResults() {
  // SQL_CLOSE keeps the prepared statement and its bindings, and is no error when no cursor is
  // open.
  SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

int64_t OdbcStatement::executeBound() {
  const SQLRETURN rc = SQLExecute(stmt_.get());
  if (rc == SQL_NO_DATA) return 0;  // a searched update or delete that met no row
  if (!Succeeded(rc)) fail();
  SQLLEN rows = 0;
  if (!Succeeded(SQLRowCount(stmt_.get(), &rows))) rows = 0;
  // A driver that cannot tell the count gives -1, reported as 0.
  return rows < 0 ? 0 : rows;
}

int64_t OdbcStatement::execute(std::span<const Value> values) {
  requirePrepared();
  // ODBC refuses to run a statement again while its cursor is open.
  closeCursor();
  bindRow(values);
  if (!columns_.empty()) {
    const SQLRETURN rc = SQLExecute(stmt_.get());
    if (!Succeeded(rc) && rc != SQL_NO_DATA) fail();
    setOpen(true);
    // A query has no count of affected rows.
    return -1;
  }
  const int64_t rows = executeBound();
  finishResults();
  return rows;
}

void OdbcStatement::executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) {
  ExecuteOdbcBatch(*this, rows, outcomes);
}

bool OdbcStatement::fetch(std::span<Value> row) {
  if (!open_) return false;
  if (row.size() != columns_.size())
    throw Error("ODBC cursor has " + std::to_string(columns_.size()) + " columns, but " +
                std::to_string(row.size()) + " values were given to fetch into");
  // No column is bound, so this only moves to the next row; ReadColumn gets the fields with
  // SQLGetData.
  const SQLRETURN rc = SQLFetch(stmt_.get());
  if (rc == SQL_NO_DATA) {
    closeCursor();
    return false;
  }
  if (!Succeeded(rc)) {
    // closeCursor would not do here: its SQLFreeStmt would discard the diagnostics before fail()
    // reads them. fail() throws, and the handler then closes the cursor.
    setOpen(false);
    try {
      fail();
    } catch (...) {
      SQLFreeStmt(stmt_.get(), SQL_CLOSE);
      throw;
    }
  }
  ReadRowValues(row, [&](size_t i, Value& out) {
    try {
      ReadColumn(stmt_.get(), static_cast<SQLUSMALLINT>(i + 1), readers_[i], session_->wide,
                 session_->password, buffers_, out);
    } catch (const ConversionError& e) {
      // Unlike a failed SQLFetch, a field that does not convert leaves the cursor open.
      throw ConversionError("column " + columns_[i].name + ": " + e.what());
    }
  });
  return true;
}

void OdbcStatement::closeCursor() {
  if (!open_) return;
  setOpen(false);
  SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

}  // namespace tarlic::driver::odbc
