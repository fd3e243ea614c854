/*
 * Opens ODBC connections and runs their transactions. OpenOdbcConnection allocates the environment
 * and then the connection handle, connects, asks the driver for its server's name and settles the
 * session's kind and text mode from it, then hands the session to an OdbcConnection. That session
 * is shared with the statements created from it, and its inTransaction flag decides what starting,
 * ending and destroying do. Failures before the connection object exists are thrown as
 * DatabaseError; later ones go through Session::fail.
 */
#include "drivers/odbc/OdbcConnection.h"

#include <array>
#include <utility>

#include "dataset/Errors.h"
#include "drivers/odbc/OdbcConnectString.h"
#include "drivers/odbc/OdbcDriver.h"
#include "drivers/odbc/OdbcError.h"
#include "drivers/odbc/OdbcFoundRows.h"
#include "drivers/odbc/OdbcServerKind.h"
#include "drivers/odbc/OdbcStatement.h"
#include "drivers/odbc/OdbcText.h"

namespace tarlic::driver {
namespace odbc {

void Session::fail(std::string_view context) const {
  ThrowDiagnostics(SQL_HANDLE_DBC, hdbc(), wide, password, context);
}

OdbcConnection::~OdbcConnection() {
  // Work not committed is undone, as closing any connection does; a driver left in
  // manual-commit mode might otherwise refuse to disconnect.
  if (session_->inTransaction) SQLEndTran(SQL_HANDLE_DBC, session_->hdbc(), SQL_ROLLBACK);
}

std::unique_ptr<Statement> OdbcConnection::createStatement() {
  return std::make_unique<OdbcStatement>(session_);
}

void OdbcConnection::startTransaction() {
  // Transactions do not nest: a second start throws and leaves the open one as it is.
  if (session_->inTransaction) throw Error("ODBC: a transaction is already open");
  // ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
  if (!Succeeded(SQLSetConnectAttr(session_->hdbc(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    session_->fail("ODBC: cannot start a transaction");
  // Set only once the driver has accepted manual commit, so a refused start leaves the flag false.
  session_->inTransaction = true;
}

void OdbcConnection::endTransaction(SQLSMALLINT completion) {
  // Commit or rollback without an open transaction does nothing.
  if (!session_->inTransaction) return;
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, session_->hdbc(), completion);
  if (!Succeeded(rc)) {
    // The transaction stays open: a commit that failed can still be rolled back.
    session_->fail(completion == SQL_COMMIT ? "COMMIT" : "ROLLBACK");
  }
  // Cleared before the switch to autocommit, because the transaction has ended whatever that call
  // returns.
  session_->inTransaction = false;
  if (!Succeeded(SQLSetConnectAttr(session_->hdbc(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
    session_->fail("ODBC: cannot return to autocommit");
}

namespace {

// Asks the driver for a text property; a failed call or invalid UTF-16 gives an empty string
// instead of an exception.
std::string InfoText(const Session& session, SQLUSMALLINT info) {
  std::array<SQLWCHAR, 256> text{};
  SQLSMALLINT length = 0;
  if (!Succeeded(SQLGetInfoW(session.hdbc(), info, text.data(),
                             static_cast<SQLSMALLINT>(text.size() * sizeof(SQLWCHAR)), &length)))
    return {};
  // The driver reports the length in bytes, and the full length even when it cut the text to fit.
  // With two-byte units, "MySQL" gives 10 and so 5 units; the cap of 255 keeps the read inside the
  // buffer, whose last unit holds the terminator.
  const size_t chars = std::min(static_cast<size_t>(length) / sizeof(SQLWCHAR), text.size() - 1);
  try {
    return WideToUtf8(text.data(), chars);
  } catch (const ConversionError&) {
    return {};
  }
}

}  // namespace
}  // namespace odbc

std::unique_ptr<Connection> OpenOdbcConnection(const std::string& connectString,
                                               const ConnectParams& params,
                                               const std::string& what) {
  using namespace odbc;
  auto session = std::make_shared<Session>();
  session->protocol = params.protocol;
  session->password = params.password;
  SQLHANDLE env = nullptr;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw DatabaseError("ODBC: the driver manager cannot allocate an environment", {}, 0,
                        FailureScope::Object);
  session->env = EnvHandle(env);
  // Must come before the connection handle is allocated: the driver manager refuses one on an
  // environment without a declared version.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHANDLE dbc = nullptr;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
    throw DatabaseError("ODBC: the driver manager cannot allocate a connection", {}, 0,
                        FailureScope::Object);
  session->dbc = DbcHandle(dbc);

  // Used for the first connect and for the MySQL reconnect, on the same handle.
  const auto connect = [&](std::string_view connectText) {
    WideString text;
    Utf8ToWide(connectText, text);
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size()), nullptr,
                          0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(rc)) {
      // Read as wide text, like the connect call itself; `session->wide` is settled only after
      // connecting.
      Diagnostics d = ReadDiagnostics(SQL_HANDLE_DBC, dbc, true, params.password);
      // A connect string may be quoted back by the driver manager: its password is masked.
      throw DatabaseError("cannot connect to " + what + ": " + d.message, d.sqlState, d.nativeCode,
                          FailureScope::Object);
    }
    session->dbc.markConnected();
  };
  connect(connectString);

  // The server can be asked for its name only over an open connection, so this follows the
  // connect.
  session->dbmsName = InfoText(*session, SQL_DBMS_NAME);
  session->kind = ServerKindOfDbmsName(session->dbmsName);
  // Known only now that the driver has named its server: connected again, asking for the
  // rows an update finds (see OdbcFoundRows.h).
  std::string foundRows;
  if (session->kind == skMySQL && WithFoundRows(connectString, foundRows)) {
    // A connection handle carries one connection at a time, so the first must be closed before
    // connecting again. The name and kind already read are kept.
    SQLDisconnect(dbc);
    connect(foundRows);
  }
  // Session::fail passes this on to choose between the wide and the narrow diagnostic calls;
  // SQLite gets the narrow ones.
  session->wide = session->kind != skSQLite;
  // Read committed where the driver offers a choice (SQLite has only serializable).
  SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION,
                    reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0);
  return std::make_unique<OdbcConnection>(std::move(session));
}

// `what` appears in error messages, so a connect string is masked before it goes in; the unmasked
// string is passed separately for connecting.
std::unique_ptr<Connection> OpenOdbcUrlConnection(const ConnectParams& params) {
  const std::string what =
      odbc::IsConnectString(params.database)
          ? "the ODBC connect string \"" + odbc::WithoutPasswords(params.database) + "\""
          : "the ODBC data source \"" + params.database + "\"";
  return OpenOdbcConnection(odbc::GenericConnectString(params), params, what);
}

}  // namespace tarlic::driver
