// ODBC's SQL types as the program's values, both ways. Reading: integers, floats, bits,
// dates and timestamps in their C forms; decimals and times as text (the C structs would
// lose digits or the fraction of a second); text as UTF-16 (or the SQLite driver's UTF-8);
// binary as bytes. Writing: integers, floats and bits in their C forms, decimals, dates and
// times as their exact text, text and binary as they are.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/ServerKind.h"
#include "dataset/Value.h"
#include "drivers/odbc/OdbcText.h"

namespace tarlic::driver::odbc {

// How a result column is read. The *Bytes and FloatText readers serve a driver that gives
// every value from its text (SQLite's): a decimal or text as the bytes of that text (a blob
// as its bytes, where the driver would write it as hex), a double from its text.
enum class ReadAs : uint8_t {
  Bool,
  Integer,
  Float,
  Decimal,
  Date,
  Time,
  Timestamp,
  Text,
  Binary,
  DecimalBytes,
  FloatText,
  TextBytes
};

struct ColumnReader {
  ReadAs as = ReadAs::Text;
  int32_t scale = -1;  // a decimal is brought to it where no digit is lost; -1: as it comes
};

// The column of SQL type `sqlType` with the driver's size, decimal digits and nullability.
ColumnInfo DescribeSqlType(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                           SQLSMALLINT nullable);
ColumnReader ReaderFor(SQLSMALLINT sqlType, SQLSMALLINT digits);

// Buffers a statement reuses while it reads the fields of its rows.
struct ReadBuffers {
  WideString wide;
  std::string narrow;
};

// Reads field `column` (1-based) of the current row of `stmt` into `out` (null, or the
// value). Raises ConversionError for a value the program cannot hold exactly, and the
// driver's failure as DatabaseError.
void ReadColumn(SQLHSTMT stmt, SQLUSMALLINT column, const ColumnReader& reader, bool wide,
                const std::string& password, ReadBuffers& buffers, Value& out);

// One parameter as it goes to SQLBindParameter, converted into buffers reused row after
// row.
struct ParamSlot {
  // What the driver says the placeholder is (sqlType 0: it does not say).
  SQLSMALLINT describedType = 0;
  SQLSMALLINT describedDigits = -1;

  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT digits = 0;
  const void* data = nullptr;
  SQLLEN length = 0;  // bytes of data; SQL_NULL_DATA for null
  std::string bytes;  // text, binary and the text forms of numbers and dates
  WideString wide;
  union {
    SQLBIGINT integer;
    double real;
    unsigned char bit;
  } fixed{};
};

// Converts `value` into `slot` for a server of `kind`; the slot may point into `value`, which
// must outlive the execute. Raises ConversionError when the value does not fit (text not
// UTF-8, a decimal or a double with more places than its column keeps, a fraction for an
// integer column, more digits than a double holds for a double column).
void EncodeParam(const Value& value, bool wide, TServerKind kind, ParamSlot& slot);

}  // namespace tarlic::driver::odbc
