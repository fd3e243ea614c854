// MySQL's types as the program's values, both ways, through the binary protocol of
// prepared statements. Reading: integers (unsigned ones too, while they fit 64 bits),
// floats, DECIMAL through its exact digits, dates and times through MYSQL_TIME, text
// (utf8mb4: also ENUM, SET and JSON) and bytes; BIT as an integer (BIT(1) as a boolean).
// A value the program's values cannot hold exactly (an unsigned BIGINT above 2^63-1, a
// DECIMAL of more than 38 digits, a zero date, a TIME beyond a day) is its row's failure,
// never a wrapped, rounded or empty value. TINYINT(1), which is what MySQL makes of
// BOOLEAN, reads as a boolean while it holds 0 or 1 and as the integer it holds otherwise,
// so no value is lost. Writing: each value as its own type, which the
// server converts to the column's.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Value.h"

namespace tarlic::driver::mysql {

// The column that Connector/C describes in `field`.
ColumnInfo DescribeField(const MYSQL_FIELD& field);

// Where one result column arrives, reused row after row.
struct ColumnSlot {
  enum class Kind : uint8_t {
    Integer,
    Unsigned,
    Flag,
    Bit,
    Boolean,
    Float,
    Double,
    Decimal,
    Date,
    Time,
    DateTime,
    Text,
    Binary
  };
  Kind kind = Kind::Text;
  std::string name;
  int32_t scale = 0;  // of a DECIMAL column
  union {
    int64_t integer;
    float real4;
    double real8;
    MYSQL_TIME time;
  } fixed{};
  std::vector<char> bytes;  // text, bytes, decimals and bits
  unsigned long length = 0;
  my_bool isNull = 0;
  my_bool error = 0;

  // Whether the value arrives in `bytes`, whose buffer may have to grow.
  bool variable() const {
    return kind == Kind::Text || kind == Kind::Binary || kind == Kind::Decimal ||
           kind == Kind::Bit || kind == Kind::Boolean;
  }
};

// Sets up `slot` and its binding for the column described in `field`.
void PrepareColumn(const MYSQL_FIELD& field, ColumnSlot& slot, MYSQL_BIND& bind);

// Reads the fetched value of `slot` into `out`. Raises ConversionError for a value the
// program's values cannot hold exactly.
void ReadColumn(const ColumnSlot& slot, Value& out);

// Where one parameter's value is converted to before it is sent, reused row after row.
struct ParamSlot {
  union {
    int64_t integer;
    double real8;
    signed char tiny;
    MYSQL_TIME time;
  } fixed{};
  char digits[48];  // a decimal's text
  unsigned long length = 0;
  my_bool isNull = 0;
};

// Points `bind` at `value` (text and bytes in place: `value` must outlive the execute) or at
// its converted form in `slot`.
void EncodeParam(const Value& value, ParamSlot& slot, MYSQL_BIND& bind);

}  // namespace tarlic::driver::mysql
