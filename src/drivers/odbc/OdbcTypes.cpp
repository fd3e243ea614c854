#include "drivers/odbc/OdbcTypes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/DoubleDigits.h"
#include "dataset/Errors.h"
#include "dataset/ValueText.h"
#include "drivers/odbc/OdbcError.h"

namespace tarlic::driver::odbc {
namespace {

// MS SQL Server's own types, as its drivers (FreeTDS among them) report them.
constexpr SQLSMALLINT kSsTime2 = -154;

// Text the driver writes for a value read as characters (decimals, times).
constexpr SQLLEN kShortText = 128;

// SQLite turns the text of a number bound to a NUMERIC column into a REAL, which keeps 15
// significant digits.
constexpr int kSqliteRealDigits = 15;

// Beyond these a parameter goes as a long type: MS SQL Server's limits for nvarchar(n),
// varchar(n) and varbinary(n).
constexpr size_t kLongWideChars = 4000;
constexpr size_t kLongBytes = 8000;

[[noreturn]] void FailRead(SQLHSTMT stmt, bool wide, const std::string& password) {
  ThrowDiagnostics(SQL_HANDLE_STMT, stmt, wide, password);
}

// A fixed-size field; false when it is null.
template <typename T>
bool GetFixed(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& out, bool wide,
              const std::string& password) {
  SQLLEN indicator = 0;
  const SQLRETURN rc = SQLGetData(stmt, column, cType, &out, sizeof out, &indicator);
  if (!Succeeded(rc)) FailRead(stmt, wide, password);
  return indicator != SQL_NULL_DATA;
}

// A short text field (a decimal, a time) as characters; false when it is null.
bool GetShortText(SQLHSTMT stmt, SQLUSMALLINT column, std::array<char, kShortText>& text,
                  std::string_view& out, bool wide, const std::string& password) {
  SQLLEN indicator = 0;
  const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, text.data(),
                                  static_cast<SQLLEN>(text.size()), &indicator);
  if (!Succeeded(rc)) FailRead(stmt, wide, password);
  if (indicator == SQL_NULL_DATA) return false;
  if (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(text.size()))
    throw ConversionError("the ODBC driver gave a value longer than " +
                          std::to_string(text.size() - 1) + " characters");
  out = std::string_view(text.data(), static_cast<size_t>(indicator));
  return true;
}

// A field of any length, in parts, appended to `out` as bytes (narrow text, binary);
// false when it is null.
bool GetBytes(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out, bool wide,
              const std::string& password) {
  out.clear();
  // A narrow text part ends with a terminating zero that is not data.
  const size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
  size_t chunk = std::max<size_t>(out.capacity(), 256);
  while (true) {
    const size_t at = out.size();
    out.resize(at + chunk);
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(stmt, column, cType, out.data() + at, static_cast<SQLLEN>(chunk), &indicator);
    if (rc == SQL_NO_DATA) {
      out.resize(at);
      return true;
    }
    if (!Succeeded(rc)) FailRead(stmt, wide, password);
    if (indicator == SQL_NULL_DATA) return false;
    const size_t room = chunk - terminator;
    if (rc == SQL_SUCCESS ||
        (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) <= room)) {
      out.resize(at + static_cast<size_t>(indicator));
      return true;
    }
    out.resize(at + room);  // a part; the rest follows
    chunk = indicator == SQL_NO_TOTAL ? chunk * 2
                                      : static_cast<size_t>(indicator) - room + terminator + 1;
  }
}

// A text field as UTF-16 parts, written to `out` as UTF-8; false when it is null.
bool GetWideText(SQLHSTMT stmt, SQLUSMALLINT column, WideString& buffer, std::string& out,
                 bool wide, const std::string& password) {
  out.clear();
  if (buffer.size() < 1024) buffer.resize(1024);
  size_t carried = 0;  // a high surrogate whose pair comes in the next part
  while (true) {
    SQLLEN indicator = 0;
    const size_t room = buffer.size() - carried;
    const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, buffer.data() + carried,
                                    static_cast<SQLLEN>(room * sizeof(SQLWCHAR)), &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) FailRead(stmt, wide, password);
    if (indicator == SQL_NULL_DATA) return false;
    const size_t dataRoom = room - 1;  // the terminating zero
    const bool whole =
        rc == SQL_SUCCESS || (indicator != SQL_NO_TOTAL &&
                              static_cast<size_t>(indicator) / sizeof(SQLWCHAR) <= dataRoom);
    size_t chars = carried + (whole ? static_cast<size_t>(indicator) / sizeof(SQLWCHAR) : dataRoom);
    carried = 0;
    if (!whole && chars > 0 && buffer[chars - 1] >= 0xD800 && buffer[chars - 1] <= 0xDBFF) {
      --chars;
      carried = 1;
    }
    AppendWideAsUtf8(buffer.data(), chars, out);
    if (whole) return true;
    if (carried) buffer[0] = buffer[chars];
    if (buffer.size() < 1 << 20) buffer.resize(buffer.size() * 2);
  }
  if (carried) AppendWideAsUtf8(buffer.data(), carried, out);
  return true;
}

// Bytes read for a column the driver gives as text: text when they are UTF-8, otherwise
// the bytes (a blob), so that nothing is changed on the way.
void SetTextOrBinary(Value& out) {
  try {
    CheckUtf8(out.bytes());
  } catch (const ConversionError&) {
    return out.markBinary();
  }
  out.markText();
}

// Says what the parameter is and where its value lies.
void Describe(ParamSlot& slot, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
              SQLSMALLINT digits, const void* data, SQLLEN length) {
  slot.cType = cType;
  slot.sqlType = sqlType;
  slot.columnSize = columnSize;
  slot.digits = digits;
  slot.data = data;
  slot.length = length;
}

void SetText(ParamSlot& slot, bool wide, std::string_view text) {
  slot.length = static_cast<SQLLEN>(text.size());
  if (wide) {
    Utf8ToWide(text, slot.wide);
    slot.cType = SQL_C_WCHAR;
    slot.data = slot.wide.data();
    slot.length = static_cast<SQLLEN>(slot.wide.size() * sizeof(SQLWCHAR));
    slot.sqlType = slot.wide.size() > kLongWideChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    slot.columnSize = std::max<size_t>(slot.wide.size(), 1);
  } else {
    CheckUtf8(text);
    slot.cType = SQL_C_CHAR;
    slot.data = text.data();
    slot.sqlType = text.size() > kLongBytes ? SQL_LONGVARCHAR : SQL_VARCHAR;
    slot.columnSize = std::max<size_t>(text.size(), 1);
  }
  slot.digits = 0;
}

// A date, time, timestamp or decimal as its text, for the SQL type `sqlType`.
void SetFormatted(ParamSlot& slot, SQLSMALLINT sqlType, size_t length, SQLSMALLINT digits) {
  slot.bytes.resize(length);
  Describe(slot, SQL_C_CHAR, sqlType, length, digits, slot.bytes.data(),
           static_cast<SQLLEN>(length));
}

int DigitsOf(const Decimal& d) {
  int digits = 0;
  for (unsigned __int128 u = d.unscaled < 0 ? -static_cast<unsigned __int128>(d.unscaled)
                                            : static_cast<unsigned __int128>(d.unscaled);
       u != 0; u /= 10)
    ++digits;
  return std::max(digits, d.scale + 1);
}

bool IntegerType(SQLSMALLINT sqlType) {
  return sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER ||
         sqlType == SQL_BIGINT;
}

// A double without a fraction, within 64 bits.
bool WholeDouble(const Value& value, int64_t& out) {
  if (value.type() != DataType::Float) return false;
  const double d = value.rawDouble();
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d))
    return false;
  out = static_cast<int64_t>(d);
  return true;
}

// The exact number of a value that stands for one: a double as its shortest round-trip
// digits, a text when it reads as a decimal. False for anything else, which the driver and
// the server convert or refuse as they do.
bool ExactNumber(const Value& value, Decimal& out) {
  switch (value.type()) {
    case DataType::Integer:
      out = Decimal{value.rawInt(), 0};
      return true;
    case DataType::Decimal:
      out = value.rawDecimal();
      return true;
    case DataType::Float:
      return DecimalFromReal(value.rawDouble(), out);
    case DataType::Text:
      return ParseDecimal(value.bytes(), out);
    default:
      return false;
  }
}

// Whether `number` is exactly the double nearest to it: its digits are that double's own.
bool HeldByDouble(const Decimal& number) {
  return ExactDoubleOfDecimal(number).has_value();
}

// What the placeholder's described type would change of `value` without an error: the
// fraction of a number bound for an integer, the digits a double does not hold, a double's
// places beyond a decimal's. The server refuses what is out of range itself; a type the
// driver does not describe is the server's to convert.
void CheckDescribed(const Value& value, const ParamSlot& slot) {
  Decimal number;
  switch (slot.describedType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      if (value.type() != DataType::Integer && ExactNumber(value, number) &&
          !RescaleExact(number, 0))
        throw ConversionError(value.asText() +
                              " has a fraction, which its integer column would round away");
      return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      if (value.type() != DataType::Float && ExactNumber(value, number) && !HeldByDouble(number))
        throw ConversionError(value.asText() +
                              " has more digits than a double holds: its column would round it");
      return;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      // A double stands for its shortest digits: 1.995 does not fit two places.
      if (value.type() == DataType::Float && slot.describedDigits >= 0 &&
          (!DecimalFromReal(value.rawDouble(), number) ||
           (number.scale > slot.describedDigits && !RescaleExact(number, slot.describedDigits))))
        throw ConversionError(value.asText() + " has more than " +
                              std::to_string(slot.describedDigits) + " decimal places");
      return;
    default:
      return;
  }
}

}  // namespace

ColumnInfo DescribeSqlType(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                           SQLSMALLINT nullable) {
  ColumnInfo info;
  info.nullable = nullable != SQL_NO_NULLS;
  const auto length = static_cast<int32_t>(std::min<SQLULEN>(size, 0x7fffffff));
  switch (sqlType) {
    case SQL_BIT:
      info.type = DataType::Boolean;
      info.dataSize = 1;
      break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      info.type = DataType::Integer;
      info.dataSize = sqlType == SQL_BIGINT ? 8 : sqlType == SQL_INTEGER ? 4 : 2;
      break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      info.type = DataType::Float;
      info.dataSize = sqlType == SQL_REAL ? 4 : 8;
      break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      info.type = DataType::Decimal;
      info.precision = length;
      info.size = digits;
      info.dataSize = 16;
      break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      info.type = DataType::Date;
      info.dataSize = 4;
      break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSsTime2:
      info.type = DataType::Time;
      info.dataSize = 8;
      break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      info.type = DataType::Timestamp;
      info.dataSize = 8;
      break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      info.type = DataType::Binary;
      info.size = sqlType == SQL_LONGVARBINARY ? 0 : length;
      info.dataSize = info.size;
      break;
    default:  // character types, GUIDs, XML, intervals: their text
      info.type = DataType::Text;
      info.size = sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR ? 0 : length;
      info.dataSize = info.size * 4;
      break;
  }
  return info;
}

ColumnReader ReaderFor(SQLSMALLINT sqlType, SQLSMALLINT digits) {
  switch (DescribeSqlType(sqlType, 0, digits, SQL_NULLABLE).type) {
    case DataType::Boolean:
      return {ReadAs::Bool};
    case DataType::Integer:
      return {ReadAs::Integer};
    case DataType::Float:
      return {ReadAs::Float};
    case DataType::Decimal:
      return {ReadAs::Decimal, digits};
    case DataType::Date:
      return {ReadAs::Date};
    case DataType::Time:
      return {ReadAs::Time};
    case DataType::Timestamp:
      return {ReadAs::Timestamp};
    case DataType::Binary:
      return {ReadAs::Binary};
    default:
      return {ReadAs::Text};
  }
}

void ReadColumn(SQLHSTMT stmt, SQLUSMALLINT column, const ColumnReader& reader, bool wide,
                const std::string& password, ReadBuffers& buffers, Value& out) {
  switch (reader.as) {
    case ReadAs::Bool: {
      unsigned char bit = 0;
      if (!GetFixed(stmt, column, SQL_C_BIT, bit, wide, password)) return out.clear();
      return out.setBool(bit != 0);
    }
    case ReadAs::Integer: {
      SQLBIGINT value = 0;
      if (!GetFixed(stmt, column, SQL_C_SBIGINT, value, wide, password)) return out.clear();
      return out.setInt(value);
    }
    case ReadAs::Float: {
      double value = 0;
      if (!GetFixed(stmt, column, SQL_C_DOUBLE, value, wide, password)) return out.clear();
      return out.setDouble(value);
    }
    case ReadAs::Decimal: {
      std::array<char, kShortText> text;
      std::string_view digits;
      if (!GetShortText(stmt, column, text, digits, wide, password)) return out.clear();
      Decimal value = Decimal::parse(digits);
      if (reader.scale >= 0 && value.scale < reader.scale) RescaleExact(value, reader.scale);
      return out.setDecimal(value);
    }
    case ReadAs::Date: {
      SQL_DATE_STRUCT d{};
      if (!GetFixed(stmt, column, SQL_C_TYPE_DATE, d, wide, password)) return out.clear();
      return out.setDate(Date{d.year, static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day)});
    }
    case ReadAs::Time: {
      std::array<char, kShortText> text;
      std::string_view form;
      if (!GetShortText(stmt, column, text, form, wide, password)) return out.clear();
      Time t;
      if (!ParseTimeText(form, t))
        throw ConversionError("\"" + std::string(form) + "\" is not a time of day");
      return out.setTime(t);
    }
    case ReadAs::Timestamp: {
      SQL_TIMESTAMP_STRUCT ts{};
      if (!GetFixed(stmt, column, SQL_C_TYPE_TIMESTAMP, ts, wide, password)) return out.clear();
      // The fraction is in nanoseconds; a value finer than a microsecond is not cut.
      if (ts.fraction % 1000 != 0)
        throw ConversionError("a timestamp with a fraction of a second finer than microseconds");
      Timestamp value;
      value.date = Date{ts.year, static_cast<uint8_t>(ts.month), static_cast<uint8_t>(ts.day)};
      value.time = Time{static_cast<uint8_t>(ts.hour), static_cast<uint8_t>(ts.minute),
                        static_cast<uint8_t>(ts.second), ts.fraction / 1000};
      return out.setTimestamp(value);
    }
    case ReadAs::Binary:
      if (!GetBytes(stmt, column, SQL_C_BINARY, out.buffer(), wide, password)) return out.clear();
      return out.markBinary();
    case ReadAs::DecimalBytes: {
      // A value of a decimal column that is no number (SQLite keeps what it is given)
      // comes back as what it is.
      if (!GetBytes(stmt, column, SQL_C_BINARY, out.buffer(), wide, password)) return out.clear();
      Decimal value;
      if (!ParseDecimal(out.bytes(), value)) return SetTextOrBinary(out);
      if (reader.scale >= 0 && value.scale < reader.scale) RescaleExact(value, reader.scale);
      return out.setDecimal(value);
    }
    case ReadAs::FloatText: {
      if (!GetBytes(stmt, column, SQL_C_CHAR, out.buffer(), wide, password)) return out.clear();
      const std::string_view text = out.bytes();
      double value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
        // Below the smallest normal double strtod gives the nearest one; beyond the largest,
        // the text was rounded up from the value stored, which is lost.
        value = std::strtod(out.buffer().c_str(), nullptr);
        if (std::isinf(value))
          throw ConversionError("the ODBC driver gave the double " + std::string(text) +
                                ", rounded beyond the largest double from the value stored");
        return out.setDouble(value);
      }
      if (ec != std::errc() || end != text.data() + text.size()) return SetTextOrBinary(out);
      return out.setDouble(value);
    }
    case ReadAs::TextBytes:
      if (!GetBytes(stmt, column, SQL_C_BINARY, out.buffer(), wide, password)) return out.clear();
      return SetTextOrBinary(out);
    case ReadAs::Text:
      if (wide) {
        if (!GetWideText(stmt, column, buffers.wide, out.buffer(), wide, password))
          return out.clear();
      } else {
        if (!GetBytes(stmt, column, SQL_C_CHAR, out.buffer(), wide, password)) return out.clear();
      }
      return out.markText();
  }
}

void EncodeParam(const Value& value, bool wide, TServerKind kind, ParamSlot& slot) {
  char text[kFormatBufferSize];
  if (slot.describedType != 0 && !value.isNull()) {
    CheckDescribed(value, slot);
    // A whole number bound for an integer column goes as one: a driver may pass a
    // decimal's text "4.000" on as it is, which the server does not read as an integer.
    int64_t whole = 0;
    const bool integral = value.type() == DataType::Decimal
                              ? IntegralValue(value.rawDecimal(), whole)
                              : WholeDouble(value, whole);
    if (IntegerType(slot.describedType) && integral) {
      slot.fixed.integer = whole;
      Describe(slot, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &slot.fixed.integer, sizeof(SQLBIGINT));
      return;
    }
  }
  switch (value.type()) {
    case DataType::Unknown:
      Describe(slot, SQL_C_CHAR, slot.describedType != 0 ? slot.describedType : SQL_VARCHAR, 1, 0,
               nullptr, SQL_NULL_DATA);
      return;
    case DataType::Boolean:
      slot.fixed.bit = value.rawBool() ? 1 : 0;
      Describe(slot, SQL_C_BIT, SQL_BIT, 1, 0, &slot.fixed.bit, 1);
      return;
    case DataType::Integer:
      slot.fixed.integer = value.rawInt();
      Describe(slot, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &slot.fixed.integer, sizeof(SQLBIGINT));
      return;
    case DataType::Float:
      slot.fixed.real = value.rawDouble();
      Describe(slot, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &slot.fixed.real, sizeof(double));
      return;
    case DataType::Decimal: {
      Decimal d = value.rawDecimal();
      // A column that keeps fewer places takes the value only when no digit is lost: the
      // driver or the server would round it.
      if (slot.describedDigits >= 0 && d.scale > slot.describedDigits &&
          !RescaleExact(d, slot.describedDigits))
        throw ConversionError(d.toString() + " has more than " +
                              std::to_string(slot.describedDigits) + " decimal places");
      if (kind == skSQLite && SignificantDigits(d) > kSqliteRealDigits) {
        // Too long for the REAL that SQLite would make of its text: a whole number goes as
        // an integer, any other as a BLOB of its text, which SQLite never converts (as the
        // program's own SQLite driver stores it, so either reads it back).
        int64_t whole = 0;
        if (IntegralValue(d, whole)) {
          slot.fixed.integer = whole;
          Describe(slot, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &slot.fixed.integer, sizeof(SQLBIGINT));
          return;
        }
        // Without trailing zeros, so that equal numbers give equal BLOBs.
        while (d.scale > 0 && d.unscaled % 10 == 0) {
          d.unscaled /= 10;
          --d.scale;
        }
        const size_t n = FormatDecimal(d, text);
        slot.bytes.assign(text, n);
        Describe(slot, SQL_C_BINARY, SQL_VARBINARY, n, 0, slot.bytes.data(),
                 static_cast<SQLLEN>(n));
        return;
      }
      const size_t n = FormatDecimal(d, text);
      SetFormatted(slot, SQL_DECIMAL, n, static_cast<SQLSMALLINT>(d.scale));
      std::memcpy(slot.bytes.data(), text, n);
      slot.columnSize = static_cast<SQLULEN>(DigitsOf(d));
      return;
    }
    case DataType::Date: {
      const size_t n = FormatDate(value.rawDate(), text);
      SetFormatted(slot, SQL_TYPE_DATE, n, 0);
      std::memcpy(slot.bytes.data(), text, n);
      return;
    }
    case DataType::Time: {
      const size_t n = FormatTime(value.rawTime(), text);
      const bool fraction = value.rawTime().microsecond != 0;
      // ODBC's TIME holds no fraction of a second, and MariaDB's driver refuses one
      // ("Datetime field overflow"): there such a time goes as text, which the server reads
      // into its TIME(n).
      if (fraction && kind == skMySQL)
        SetFormatted(slot, SQL_VARCHAR, n, 0);
      else
        SetFormatted(slot, SQL_TYPE_TIME, n, fraction ? 6 : 0);
      std::memcpy(slot.bytes.data(), text, n);
      return;
    }
    case DataType::Timestamp: {
      const size_t n = FormatTimestamp(value.rawTimestamp(), text);
      SetFormatted(slot, SQL_TYPE_TIMESTAMP, n, value.rawTimestamp().time.microsecond ? 6 : 0);
      std::memcpy(slot.bytes.data(), text, n);
      return;
    }
    case DataType::Text:
      return SetText(slot, wide, value.bytes());
    case DataType::Binary:
      Describe(slot, SQL_C_BINARY,
               value.bytes().size() > kLongBytes ? SQL_LONGVARBINARY : SQL_VARBINARY,
               std::max<size_t>(value.bytes().size(), 1), 0, value.bytes().data(),
               static_cast<SQLLEN>(value.bytes().size()));
      return;
  }
}

}  // namespace tarlic::driver::odbc
