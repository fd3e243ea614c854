// The two classes every client library backend implements: a connection (transactions,
// statements, the kind of server it reached) and a statement (prepare once, execute many
// times, fetch rows into reused values). The dataset layer sits on these and never sees a
// client library's own types.
//
// The contract every driver keeps:
// - Text crosses this interface as UTF-8 only, in both directions: SQL texts, names,
//   messages and text values. The driver converts from and to its connection's character
//   set; a character that the connection cannot hold fails the row, it is never replaced.
// - Every failure the server reports is a DatabaseError (Errors.h) whose scope the driver
//   decides from the server's own codes: Row (this row's values were refused), Object (the
//   table, database or rights refuse every row alike) or Connection (ConnectionLost: the
//   connection is gone). sqlState() carries the SQLSTATE-like code when the server gives
//   one. A value that does not fit what the server expects raises ConversionError, always
//   a failure of its row.
// - A fetched value that the program's values cannot hold raises ConversionError from
//   fetch only once the row's other values are read (ReadRowValues below), the unreadable
//   ones left null; the cursor goes on, so the next fetch reads the next row. A failure of
//   the fetch itself is anything else, and the cursor's end.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/Errors.h"
#include "dataset/ServerKind.h"
#include "dataset/Value.h"

namespace tarlic::driver {

// What a backend knows of a result column or of a placeholder.
struct ColumnInfo {
  std::string name;  // column alias as the server reports it
  DataType type = DataType::Unknown;
  int32_t size = 0;       // characters for text, decimal places (scale) for decimals
  int32_t precision = 0;  // total digits for decimals, 0 when unknown
  int32_t dataSize = 0;   // bytes of the value's storage (0 for unbounded blobs)
  bool nullable = true;
  bool readOnly = false;
};

// Many rows of parameter values for one prepared statement, laid out row after row in one
// span so that a caller can fill it once and reuse it: row i is values[i*width, (i+1)*width).
struct ParamRows {
  std::span<const Value> values;
  size_t width = 0;  // values per row: one per placeholder
  // The first row that the server refuses (or whose value does not fit) ends the batch as
  // a failure of wider scope does: it is the last outcome, the rows before it are written,
  // and no row after it is run or left written. A move that stops at its first problem
  // sends its batches so, and so writes exactly what it would write row by row.
  bool stopAtRefusal = false;

  size_t count() const { return width == 0 ? 0 : values.size() / width; }
  std::span<const Value> row(size_t i) const { return values.subspan(i * width, width); }
};

// What became of one row of a batched execute.
struct BatchOutcome {
  int64_t rowsAffected = 0;  // when the row ran
  std::exception_ptr error;  // the row's failure (DatabaseError or ConversionError); null if ran
  FailureScope scope = FailureScope::Row;  // of the failure
  std::string message;                     // of the failure, UTF-8
  std::string sqlState;                    // of the failure, when the server gave one

  bool ok() const { return !error; }
  // The row ran and changed `rows` rows; clears what an earlier use of this outcome held.
  void succeed(int64_t rows);
  // The row failed with `failure` (the exception being handled, or one kept): its scope,
  // message and SQLSTATE when it is a DatabaseError, a failure of the row alone otherwise.
  void fail(std::exception_ptr failure);
};

class Statement {
 public:
  virtual ~Statement() = default;

  // Prepares a text whose placeholders are positional "?". May be called again to
  // prepare another text on the same statement object.
  virtual void prepare(std::string_view sql) = 0;

  // Placeholders of the prepared text, with the types the server expects when it says.
  virtual const std::vector<ColumnInfo>& params() const = 0;
  // Result columns of the prepared text; empty for a statement that returns no rows.
  virtual const std::vector<ColumnInfo>& columns() const = 0;

  // Runs the prepared statement with one value per placeholder (values are converted to
  // what the server expects; a value that does not fit raises). For a statement with
  // result columns a cursor is opened and -1 returned; otherwise the rows affected.
  virtual int64_t execute(std::span<const Value> params) = 0;

  // Runs the prepared statement, which returns no rows, once per row of `rows`, and leaves
  // one outcome per row run in `outcomes` (cleared first; its storage is reused). A row
  // that the server refuses (scope Row) or whose value does not fit is recorded and the
  // next row runs (unless rows.stopAtRefusal says the batch ends there). A failure of wider
  // scope is recorded as its row's outcome and ends the batch there: the rows after it are
  // not run and get no outcome. What the rows changed
  // stays under the connection's transaction model, exactly as separate executes would.
  // The default is a plain loop over execute(); a driver that can send many rows at once
  // (array binding, a pipeline) overrides it with the same outcomes.
  virtual void executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes);

  // Next row of the open cursor into `row` (one value per column, buffers reused);
  // false at the end, after which the cursor is closed.
  virtual bool fetch(std::span<Value> row) = 0;

  // Closes the cursor if one is open; harmless otherwise.
  virtual void closeCursor() = 0;
  virtual bool cursorOpen() const = 0;
};

// Reads a fetched row, `read(i, row[i])` for each column in order. A value that cannot be
// read is left null and the next one read all the same; the first such failure is raised
// after the last column, so that the caller still has the row's readable values (its key
// among them) to name the row by.
template <typename Read>
void ReadRowValues(std::span<Value> row, Read&& read) {
  std::exception_ptr unreadable;
  for (size_t i = 0; i < row.size(); ++i) {
    try {
      read(i, row[i]);
    } catch (const ConversionError&) {
      row[i].clear();
      if (!unreadable) unreadable = std::current_exception();
    }
  }
  if (unreadable) std::rethrow_exception(unreadable);
}

// Where to connect, already taken apart from the connect string.
struct ConnectParams {
  std::string protocol;  // as written in the connect string ("firebird-3.0", "sqlite-3")
  std::string host;      // empty: local / embedded
  int port = 0;          // 0: the driver's default
  std::string database;  // file path, alias or service name
  std::string user;
  std::string password;
  // All name=value properties of the connect string, in order (e.g. codepage=win1251).
  std::vector<std::pair<std::string, std::string>> properties;

  // Value of a property, compared without regard to case; empty when absent.
  std::string property(std::string_view name) const;
};

// Transaction model: a new connection commits every statement by itself. startTransaction
// opens an explicit transaction (read committed) that commit/rollback end, returning to
// auto-commit. A cursor opened outside an explicit transaction keeps whatever implicit
// transaction it needs until it is closed.
class Connection {
 public:
  virtual ~Connection() = default;

  virtual std::unique_ptr<Statement> createStatement() = 0;

  virtual void startTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;

  // The protocol the connection was opened with, as written in the connect string.
  virtual const std::string& protocol() const = 0;
  // The kind of server this connection reached, as far as the driver knows it (a driver
  // in front of several servers asks the server once connected); skUnknown for a server
  // whose catalogue the program does not know.
  virtual TServerKind serverKind() const = 0;

  // Whether a batched execute of this connection's statements sends many rows at once: the
  // one answer the program has to that question. A driver that overrides executeBatch says
  // so here; one whose batching depends on how it reached the database (a server, or an
  // engine in the process where a statement costs no round trip) answers false where it
  // runs the plain loop. Where the answer is false the mover writes row by row.
  virtual bool batchesNatively() const { return false; }
  // Rows per batch of plain appends that suit this connection; 0 for the mover's own
  // choice. A driver that streams a batch into one bulk load gains from batches larger than
  // the round trips alone ask for.
  virtual size_t appendBatchRows() const { return 0; }
};

}  // namespace tarlic::driver
