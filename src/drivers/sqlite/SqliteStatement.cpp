#include "drivers/sqlite/SqliteStatement.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/DoubleDigits.h"
#include "dataset/Errors.h"
#include "dataset/ValueText.h"
#include "drivers/sqlite/SqliteError.h"
#include "drivers/sqlite/SqliteParamTargets.h"

namespace tarlic::driver::sqlite {
namespace {

// A REAL keeps 15 significant decimal digits; a longer decimal would be cut if SQLite
// turned its text into a REAL, as a NUMERIC column does.
constexpr int kRealDigits = 15;
// Integers up to 2^53 are exact in a double.
constexpr int64_t kExactDoubleInteger = int64_t{1} << 53;

// The double a REAL column keeps of `value`, which must be that double's own digits: a
// decimal, an integer or a number's text with more digits than a double holds would be
// rounded. Kept as text or a BLOB instead, as a NUMERIC column keeps it, the column would
// hold values that are no REAL at all, which every reader of a REAL column would misread.
double ExactDouble(const Value& value) {
  if (value.type() == DataType::Boolean) return value.rawBool() ? 1 : 0;
  Decimal number;
  if (value.type() == DataType::Integer)
    number = Decimal{value.rawInt(), 0};
  else if (value.type() == DataType::Decimal)
    number = value.rawDecimal();
  else if (value.type() != DataType::Text || !ParseDecimal(value.bytes(), number))
    return value.asDouble();  // refuses what is no number
  const std::optional<double> real = ExactDoubleOfDecimal(number);
  if (!real)
    throw ConversionError("value " + value.asText() +
                          " has more digits than a REAL holds: it would be rounded");
  return *real;
}

bool MidnightTime(const Time& t) {
  return t.hour == 0 && t.minute == 0 && t.second == 0 && t.microsecond == 0;
}

// The column's value is read through its sqlite3_value: one call into the statement per
// column, the rest are plain accessors of the value.
std::string_view TextOf(sqlite3_value* value) {
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(value));
  int n = sqlite3_value_bytes(value);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

std::string_view BlobOf(sqlite3_value* value) {
  auto p = static_cast<const char*>(sqlite3_value_blob(value));
  int n = sqlite3_value_bytes(value);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

}  // namespace

void SqliteStatement::prepare(std::string_view sql) {
  closeCursor();
  stmt_.close();
  params_.clear();
  columns_.clear();
  bindings_.clear();
  declared_.clear();

  const char* tail = nullptr;
  if (sql.size() > static_cast<size_t>(INT_MAX)) throw DatabaseError("SQL text too long");
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, stmt_.out(), &tail);
  if (rc != SQLITE_OK) {
    stmt_.close();
    ThrowError(db_, rc);
  }
  if (!stmt_) throw DatabaseError("the SQL text holds no statement");
  // SQLite compiles only the first statement of a text. Running it and dropping the rest
  // would report work as done that never ran, so a second statement is refused.
  const std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
  for (std::string_view more = rest; !more.empty();) {
    // Empty statements (";", comments) compile to nothing; anything else is a second one.
    StatementHandle next;
    const char* nextTail = nullptr;
    rc = sqlite3_prepare_v2(db_, more.data(), static_cast<int>(more.size()), next.out(), &nextTail);
    if (rc != SQLITE_OK || next || nextTail == more.data()) {
      stmt_.close();
      constexpr size_t kShown = 60;
      throw DatabaseError(
          "SQLite runs one statement at a time; the text goes on after the first one: " +
          std::string(rest.substr(0, kShown)) + (rest.size() > kShown ? "..." : ""));
    }
    more.remove_prefix(static_cast<size_t>(nextTail - more.data()));
  }

  sqlite3_stmt* stmt = stmt_.get();
  std::vector<ParamTarget> targets = ResolveParamTargets(db_, stmt, sql);
  bindings_.resize(targets.size());
  params_.resize(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    Binding& b = bindings_[i];
    ColumnInfo& info = params_[i];
    if (targets[i].known) {
      info = DescribeDeclaredType(targets[i].declaredType);
      info.name = targets[i].column;
      info.nullable = !targets[i].notNull;
      b.known = true;
      b.type = info.type;
      b.affinity = AffinityOf(targets[i].declaredType);
      b.column = targets[i].column;
      b.declaredType = targets[i].declaredType;
    } else if (const char* name = sqlite3_bind_parameter_name(stmt, static_cast<int>(i) + 1)) {
      info.name = name + 1;  // without its ":", "@", "$" or "?"
    }
  }

  int count = sqlite3_column_count(stmt);
  columns_.resize(static_cast<size_t>(count));
  declared_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* declared = sqlite3_column_decltype(stmt, i);
    ColumnInfo info = DescribeDeclaredType(declared ? declared : "");
    const char* name = sqlite3_column_name(stmt, i);
    info.name = name ? name : "";
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* origin = sqlite3_column_origin_name(stmt, i);
    if (table && origin) {
      int notNull = 0;
      if (sqlite3_table_column_metadata(db_, sqlite3_column_database_name(stmt, i), table, origin,
                                        nullptr, nullptr, &notNull, nullptr, nullptr) == SQLITE_OK)
        info.nullable = notNull == 0;
    } else {
      info.readOnly = true;  // an expression, not a table column
    }
    declared_[static_cast<size_t>(i)] = info.type;
    columns_[static_cast<size_t>(i)] = std::move(info);
  }
}

int64_t SqliteStatement::execute(std::span<const Value> values) {
  if (!stmt_) throw Error("SQLite statement executed before it was prepared");
  closeCursor();
  if (values.size() != bindings_.size())
    throw Error("SQLite statement has " + std::to_string(bindings_.size()) + " parameters, but " +
                std::to_string(values.size()) + " values were given");
  // A statement without a cursor is done with its values before execute returns, so they
  // are bound in place; a cursor may read them again on later steps, so it gets copies.
  const bool cursor = !columns_.empty();
  for (size_t i = 0; i < values.size(); ++i)
    bind(static_cast<int>(i) + 1, values[i], bindings_[i], cursor);

  sqlite3_stmt* stmt = stmt_.get();
  const sqlite3_int64 changesBefore = sqlite3_total_changes64(db_);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && cursor) {
    cursor_ = Cursor::RowPending;
    describeFirstRow(true);
    return -1;
  }
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
  if (cursor) {
    sqlite3_reset(stmt);  // no rows: nothing to hold a read lock for
    cursor_ = Cursor::Done;
    describeFirstRow(false);
    return -1;
  }
  // sqlite3_changes keeps the count of the latest INSERT, UPDATE or DELETE, so a DDL
  // statement would report its predecessor's rows; the total tells whether this one
  // changed anything.
  int64_t rows = sqlite3_total_changes64(db_) != changesBefore ? sqlite3_changes64(db_) : 0;
  rc = sqlite3_reset(stmt);
  if (rc != SQLITE_OK) fail(rc);
  return rows;
}

bool SqliteStatement::fetch(std::span<Value> row) {
  if (cursor_ == Cursor::Closed) return false;
  if (row.size() != columns_.size())
    throw Error("SQLite cursor has " + std::to_string(columns_.size()) + " columns, but " +
                std::to_string(row.size()) + " values were given to fetch into");
  if (cursor_ == Cursor::Done) {
    closeCursor();
    return false;
  }
  if (cursor_ == Cursor::RowPending) {
    cursor_ = Cursor::Open;
  } else {
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_DONE) {
      closeCursor();
      return false;
    }
    if (rc != SQLITE_ROW) fail(rc);
  }
  for (size_t i = 0; i < row.size(); ++i) readColumn(static_cast<int>(i), row[i]);
  return true;
}

void SqliteStatement::closeCursor() {
  if (cursor_ == Cursor::Closed) return;
  // The reset ends the statement's read transaction; its result code repeats the last
  // step's, which has been reported already.
  sqlite3_reset(stmt_.get());
  cursor_ = Cursor::Closed;
}

void SqliteStatement::fail(int rc) {
  DatabaseError error = MakeError(db_, rc);
  sqlite3_reset(stmt_.get());
  cursor_ = Cursor::Closed;
  throw error;
}

void SqliteStatement::describeFirstRow(bool haveRow) {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (declared_[i] != DataType::Unknown) continue;
    DataType type = DataType::Text;  // no value to go by: text holds anything
    if (haveRow) {
      int storage = sqlite3_column_type(stmt_.get(), static_cast<int>(i));
      if (storage != SQLITE_NULL) type = TypeOfStorageClass(storage);
    }
    columns_[i].type = type;
    columns_[i].dataSize = type == DataType::Integer || type == DataType::Float ? 8 : 0;
  }
}

// ---- binding -------------------------------------------------------------------------

void SqliteStatement::bind(int index, const Value& value, Binding& binding, bool copy) {
  int rc;
  try {
    if (value.isNull())
      rc = sqlite3_bind_null(stmt_.get(), index);
    else if (!binding.known || binding.type == DataType::Unknown || value.type() == binding.type)
      rc = bindNatural(index, value, binding, copy);
    else
      rc = bindConverted(index, value, binding);
  } catch (const ConversionError& e) {
    if (!binding.known) throw;
    throw ConversionError("column " + binding.column + " (" + binding.declaredType +
                          "): " + e.what());
  }
  if (rc != SQLITE_OK) ThrowError(db_, rc, "parameter " + std::to_string(index));
}

int SqliteStatement::bindNatural(int index, const Value& value, Binding& binding, bool copy) {
  sqlite3_stmt* stmt = stmt_.get();
  char text[kFormatBufferSize];
  switch (value.type()) {
    case DataType::Unknown:
      return sqlite3_bind_null(stmt, index);
    case DataType::Boolean:
      return sqlite3_bind_int(stmt, index, value.rawBool() ? 1 : 0);
    case DataType::Integer:
      return sqlite3_bind_int64(stmt, index, value.rawInt());
    case DataType::Float:
      return bindDouble(index, value.rawDouble());
    case DataType::Decimal:
      return bindDecimal(index, value.rawDecimal(), binding);
    case DataType::Date:
      return bindFormatted(index, text, FormatDate(value.rawDate(), text), binding);
    case DataType::Time:
      return bindFormatted(index, text, FormatTime(value.rawTime(), text), binding);
    case DataType::Timestamp:
      return bindFormatted(index, text, FormatTimestamp(value.rawTimestamp(), text), binding);
    case DataType::Text:
      return bindText(index, value.bytes(), binding, copy);
    case DataType::Binary:
      return bindBlob(index, value.bytes(), binding, copy);
  }
  return SQLITE_MISUSE;
}

int SqliteStatement::bindConverted(int index, const Value& value, Binding& binding) {
  sqlite3_stmt* stmt = stmt_.get();
  char text[kFormatBufferSize];
  switch (binding.type) {
    case DataType::Boolean:
      // A number other than 0 and 1 is no flag: it is kept as it is (and read back so)
      // rather than made 1.
      if ((value.type() == DataType::Integer && value.rawInt() != 0 && value.rawInt() != 1) ||
          (value.type() == DataType::Decimal && !(value.rawDecimal() == Decimal{0, 0}) &&
           !(value.rawDecimal() == Decimal{1, 0})) ||
          (value.type() == DataType::Float && value.rawDouble() != 0 && value.rawDouble() != 1))
        return bindNatural(index, value, binding, true);
      return sqlite3_bind_int(stmt, index, value.asBool() ? 1 : 0);
    case DataType::Integer:
      return sqlite3_bind_int64(stmt, index, value.asInt());
    case DataType::Float:
      return bindDouble(index, ExactDouble(value));
    case DataType::Decimal:
      return bindDecimal(index, value.asDecimal(), binding);
    case DataType::Date:
      return bindFormatted(index, text, FormatDate(value.asDate(), text), binding);
    case DataType::Time:
      return bindFormatted(index, text, FormatTime(value.asTime(), text), binding);
    case DataType::Timestamp:
      return bindFormatted(index, text, FormatTimestamp(value.asTimestamp(), text), binding);
    case DataType::Text:
      // A text column takes every value in its text form; bytes stay bytes.
      switch (value.type()) {
        case DataType::Boolean:
          return bindFormatted(index, value.rawBool() ? "1" : "0", 1, binding);
        case DataType::Integer:
          return bindFormatted(index, text, FormatInteger(value.rawInt(), text), binding);
        case DataType::Float:
          return bindFormatted(index, text, FormatDouble(value.rawDouble(), text), binding);
        case DataType::Decimal:
          return bindFormatted(index, text, FormatDecimal(value.rawDecimal(), text), binding);
        default:
          return bindNatural(index, value, binding, true);
      }
    case DataType::Binary:
      if (value.type() == DataType::Text) return bindBlob(index, value.bytes(), binding, true);
      return bindNatural(index, value, binding, true);
    case DataType::Unknown:
      break;
  }
  return bindNatural(index, value, binding, true);
}

int SqliteStatement::bindDecimal(int index, const Decimal& value, Binding& binding) {
  char text[kFormatBufferSize];
  size_t length = FormatDecimal(value, text);
  // Text and BLOB columns keep the exact text; so does a value whose column is not known.
  if (!binding.known || binding.affinity == Affinity::Text || binding.affinity == Affinity::Blob)
    return bindFormatted(index, text, length, binding);
  // A numeric column turns text into INTEGER or REAL. Whole numbers go in as integers;
  // up to 15 digits a REAL reads back exactly; a longer decimal would lose digits as a REAL,
  // so it is kept as a BLOB of its exact text, which SQLite never converts.
  int64_t whole;
  if (IntegralValue(value, whole)) return sqlite3_bind_int64(stmt_.get(), index, whole);
  if (SignificantDigits(value) <= kRealDigits) return bindFormatted(index, text, length, binding);
  // Without trailing zeros, so that equal numbers give equal BLOBs and a key written
  // with another scale still matches.
  Decimal shortest = value;
  while (shortest.scale > 0 && shortest.unscaled % 10 == 0) {
    shortest.unscaled /= 10;
    --shortest.scale;
  }
  length = FormatDecimal(shortest, text);
  binding.scratch.assign(text, length);
  return sqlite3_bind_blob64(stmt_.get(), index, binding.scratch.data(), length, SQLITE_STATIC);
}

int SqliteStatement::bindDouble(int index, double value) {
  // SQLite stores a NaN as NULL: that would change the value unseen.
  if (std::isnan(value)) throw ConversionError("NaN cannot be stored in SQLite");
  return sqlite3_bind_double(stmt_.get(), index, value);
}

int SqliteStatement::bindText(int index, std::string_view text, Binding& binding, bool copy) {
  const char* data = text.data();
  if (copy) {
    binding.scratch.assign(text.data(), text.size());
    data = binding.scratch.data();
  }
  return sqlite3_bind_text64(stmt_.get(), index, data ? data : "", text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

int SqliteStatement::bindBlob(int index, std::string_view bytes, Binding& binding, bool copy) {
  // An empty blob bound from a null pointer would be NULL.
  if (bytes.empty()) return sqlite3_bind_zeroblob(stmt_.get(), index, 0);
  const char* data = bytes.data();
  if (copy) {
    binding.scratch.assign(bytes.data(), bytes.size());
    data = binding.scratch.data();
  }
  return sqlite3_bind_blob64(stmt_.get(), index, data, bytes.size(), SQLITE_STATIC);
}

int SqliteStatement::bindFormatted(int index, const char* text, size_t length, Binding& binding) {
  binding.scratch.assign(text, length);
  return sqlite3_bind_text64(stmt_.get(), index, binding.scratch.data(), length, SQLITE_STATIC,
                             SQLITE_UTF8);
}

// ---- reading -------------------------------------------------------------------------

// A value comes back as the column's declared type whenever the stored value reads
// exactly as that type; anything else (a text in a NUMERIC column, a REAL in an INTEGER
// column) comes back as what is stored, so that nothing is changed on the way.
void SqliteStatement::readColumn(int index, Value& out) {
  sqlite3_value* value = sqlite3_column_value(stmt_.get(), index);
  const size_t i = static_cast<size_t>(index);
  const DataType want = declared_[i];
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      out.clear();
      return;
    case SQLITE_INTEGER: {
      int64_t v = sqlite3_value_int64(value);
      if (want == DataType::Decimal) {
        Decimal d{v, 0};
        RescaleExact(d, columns_[i].size);
        out.setDecimal(d);
      } else if (want == DataType::Boolean && (v == 0 || v == 1)) {
        out.setBool(v != 0);
      } else if (want == DataType::Float && v >= -kExactDoubleInteger && v <= kExactDoubleInteger) {
        out.setDouble(static_cast<double>(v));
      } else {
        out.setInt(v);
      }
      return;
    }
    case SQLITE_FLOAT: {
      double v = sqlite3_value_double(value);
      Decimal d;
      if (want == DataType::Decimal) {
        const int32_t scale = columns_[i].size;
        if (DecimalFromRealAtScale(v, scale, d)) {
          out.setDecimal(d);
          return;
        }
        // Every digit the double holds, when they fit the column's scale. A double with
        // more places stays the double it is, so the destination rounds it to its scale
        // as it rounds any double, rather than refusing what a sum like 0.1 + 0.2 gives.
        if (DecimalFromReal(v, d) && d.scale <= scale) {
          RescaleExact(d, scale);
          out.setDecimal(d);
          return;
        }
      }
      out.setDouble(v);
      return;
    }
    case SQLITE_TEXT: {
      std::string_view text = TextOf(value);
      Decimal d;
      Timestamp ts;
      switch (want) {
        case DataType::Decimal:
          if (ParseDecimal(text, d)) {
            RescaleExact(d, columns_[i].size);
            out.setDecimal(d);
            return;
          }
          break;
        case DataType::Date:
          if (ParseTimestampText(text, ts)) {
            // A date column holding a time of day keeps it.
            if (MidnightTime(ts.time))
              out.setDate(ts.date);
            else
              out.setTimestamp(ts);
            return;
          }
          break;
        case DataType::Time:
          if (ParseTimeText(text, ts.time)) {
            out.setTime(ts.time);
            return;
          }
          break;
        case DataType::Timestamp:
          if (ParseTimestampText(text, ts)) {
            out.setTimestamp(ts);
            return;
          }
          break;
        case DataType::Binary:
          out.setBinary(text);
          return;
        default:
          break;
      }
      out.setText(text);
      return;
    }
    default: {
      std::string_view bytes = BlobOf(value);
      Decimal d;
      // A decimal too long for a REAL is stored as a BLOB of its text (see bindDecimal).
      if (want == DataType::Decimal && ParseDecimal(bytes, d)) {
        RescaleExact(d, columns_[i].size);
        out.setDecimal(d);
      } else {
        out.setBinary(bytes);
      }
      return;
    }
  }
}

}  // namespace tarlic::driver::sqlite
