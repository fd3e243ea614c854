// PostgreSQL's types as the program's values, both ways. Reading: the binary form wherever
// it is exact (every type named below), the text form for every other type, which then
// arrives as text. Writing: binary for integers, floats, booleans, dates, times,
// timestamps and bytea; text for numeric (its exact digits), uuid, the text types and
// anything else, which the server converts.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/Driver.h"
#include "dataset/Value.h"

namespace tarlic::driver::postgres {

namespace oid {
inline constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21,
                     kInt4 = 23, kText = 25, kOid = 26, kJson = 114, kXml = 142, kFloat4 = 700,
                     kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
                     kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700,
                     kUuid = 2950, kJsonb = 3802;
}

// The column (or placeholder) of type `type` with modifier `typmod` (-1: none).
ColumnInfo DescribeType(Oid type, int typmod);

// Whether values of `type` are read in binary form.
bool ReadsBinary(Oid type);

// How a result column is read: its type, and for numeric the scale its values are brought
// to (-1: as the server sends them).
struct ColumnReader {
  Oid type = oid::kText;
  int32_t scale = -1;
};

// Reads one non-null field of a result in binary (`binary`) or text form into `out`.
// Raises ConversionError for a value the program's values cannot hold exactly (numeric
// beyond 38 digits, NaN, infinite dates).
void ReadField(const ColumnReader& column, bool binary, const char* data, int length, Value& out);

// Where one parameter's value is converted to before it is sent, reused row after row.
struct ParamSlot {
  Oid type = oid::kText;
  // What the column a placeholder stands for holds, when the column is known (-1: not
  // known, or no limit): a value beyond it is refused here rather than rounded or cut by
  // the server unseen. Numeric: its scale and precision; varchar(n) and char(n): n
  // characters; time and timestamp(p): p digits of a second.
  int32_t scale = -1;
  int32_t precision = -1;
  int32_t chars = -1;
  int32_t secondDigits = -1;
  std::string text;  // the converted form when the value's own bytes cannot be sent
  char fixed[8];     // binary numbers, dates and times
  // What goes to libpq: null for NULL.
  const char* value = nullptr;
  int length = 0;
  int format = 0;  // 0 text, 1 binary
};

// Records the limits of a column of `type` with modifier `typmod` (as pg_attribute keeps
// them) in the slot of a placeholder of that type.
void SetColumnLimits(ParamSlot& slot, Oid type, int typmod);
// Whether a placeholder of `type` can have limits that its column's modifier sets.
bool HasColumnLimits(Oid type);

// Converts `value` for a placeholder of the slot's type. The slot may point into `value`,
// which must then outlive the send. Raises ConversionError when the value does not fit.
void EncodeParam(const Value& value, ParamSlot& slot);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" of 16 bytes, into `out` (36 bytes).
void FormatUuid(const unsigned char* bytes, char* out);

}  // namespace tarlic::driver::postgres
