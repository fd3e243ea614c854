/*
 * Switches an ODBC connection to manual commit and ends its transactions through SQLEndTran,
 * handing a refusal back as an exception the caller can store as an outcome. A successful begin
 * sets open_, which commit and rollback leave set, so one object serves array after array until
 * end or the destructor restores auto-commit.
 */
#include "drivers/odbc/OdbcBatchTransaction.h"

#include <sqlext.h>

#include "dataset/Errors.h"
#include "drivers/odbc/OdbcError.h"

namespace tarlic::driver::odbc {

BatchTransaction::~BatchTransaction() {
  // The rollback comes first because ODBC commits a pending transaction when auto-commit is
  // switched on. Both results are ignored, as a destructor must not throw.
  if (!open_) return;
  SQLEndTran(SQL_HANDLE_DBC, session_.hdbc(), SQL_ROLLBACK);
  SQLSetConnectAttr(session_.hdbc(), SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

bool BatchTransaction::begin() {
  SQLUSMALLINT capable = SQL_TC_NONE;
  if (!Succeeded(SQLGetInfo(session_.hdbc(), SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)) ||
      capable == SQL_TC_NONE)
    return false;
  if (!Succeeded(SQLSetConnectAttr(session_.hdbc(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    return false;
  open_ = true;
  return true;
}

std::exception_ptr BatchTransaction::complete(SQLSMALLINT completion) {
  if (Succeeded(SQLEndTran(SQL_HANDLE_DBC, session_.hdbc(), completion))) return nullptr;
  // Read before any other call on this connection handle, which would discard its diagnostics.
  const Diagnostics d =
      ReadDiagnostics(SQL_HANDLE_DBC, session_.hdbc(), session_.wide, session_.password);
  const std::string message = (completion == SQL_COMMIT ? "COMMIT: " : "ROLLBACK: ") + d.message;
  // Whatever the server's code, what a transaction's end refuses is no one row's doing.
  if (ScopeOfSqlState(d.sqlState) == FailureScope::Connection)
    return std::make_exception_ptr(ConnectionLost(message, d.sqlState, d.nativeCode));
  return std::make_exception_ptr(
      DatabaseError(message, d.sqlState, d.nativeCode, FailureScope::Object));
}

std::exception_ptr BatchTransaction::commit() {
  return complete(SQL_COMMIT);
}

std::exception_ptr BatchTransaction::rollback() {
  return complete(SQL_ROLLBACK);
}

void BatchTransaction::end() {
  if (!open_) return;
  // Cleared before the switch, so that if fail raises, the destructor neither rolls back nor tries
  // again.
  open_ = false;
  if (!Succeeded(SQLSetConnectAttr(session_.hdbc(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
    session_.fail("ODBC: cannot return to autocommit");
}

}  // namespace tarlic::driver::odbc
