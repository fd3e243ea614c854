// The two classes every client library backend implements: a connection (transactions,
// statements) and a statement (prepare once, execute many times, fetch rows into reused
// values). The dataset layer sits on these and never sees a client library's own types.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  // Next row of the open cursor into `row` (one value per column, buffers reused);
  // false at the end, after which the cursor is closed.
  virtual bool fetch(std::span<Value> row) = 0;

  // Closes the cursor if one is open; harmless otherwise.
  virtual void closeCursor() = 0;
  virtual bool cursorOpen() const = 0;
};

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

  // The protocol the connection was opened with (drives the server kind).
  virtual const std::string& protocol() const = 0;
};

}  // namespace tarlic::driver
