// One prepared SQLite statement: bind -> step -> reset for every execution, and a cursor
// that reads each row into the caller's values.
#pragma once

#include <sqlite3.h>

#include <span>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/sqlite/SqliteHandles.h"
#include "drivers/sqlite/SqliteTypes.h"

namespace tarlic::driver::sqlite {

class SqliteStatement final : public Statement {
 public:
  explicit SqliteStatement(sqlite3* db) : db_(db) {}

  void prepare(std::string_view sql) override;
  const std::vector<ColumnInfo>& params() const override { return params_; }
  // Columns without a declared type (expressions) take the type of the first row's value
  // once execute has run; before that they are Unknown.
  const std::vector<ColumnInfo>& columns() const override { return columns_; }
  int64_t execute(std::span<const Value> params) override;
  bool fetch(std::span<Value> row) override;
  void closeCursor() override;
  bool cursorOpen() const override { return cursor_ != Cursor::Closed; }

 private:
  // What a placeholder's value is converted to, and the buffer that holds the bound text
  // when the value itself cannot (formatted numbers and dates, copies for cursors).
  struct Binding {
    DataType type = DataType::Unknown;
    Affinity affinity = Affinity::Blob;
    bool known = false;
    std::string column;
    std::string declaredType;
    std::string scratch;
  };
  enum class Cursor { Closed, RowPending, Open, Done };

  void bind(int index, const Value& value, Binding& binding, bool copy);
  int bindNatural(int index, const Value& value, Binding& binding, bool copy);
  int bindConverted(int index, const Value& value, Binding& binding);
  int bindDecimal(int index, const Decimal& value, Binding& binding);
  int bindDouble(int index, double value);
  int bindText(int index, std::string_view text, Binding& binding, bool copy);
  int bindBlob(int index, std::string_view bytes, Binding& binding, bool copy);
  int bindFormatted(int index, const char* text, size_t length, Binding& binding);

  void readColumn(int index, Value& out);
  void describeFirstRow(bool haveRow);
  [[noreturn]] void fail(int rc);

  sqlite3* db_;
  StatementHandle stmt_;
  std::vector<ColumnInfo> params_;
  std::vector<ColumnInfo> columns_;
  std::vector<Binding> bindings_;
  std::vector<DataType> declared_;  // per column, from the declared type only
  Cursor cursor_ = Cursor::Closed;
};

}  // namespace tarlic::driver::sqlite
