// Writing values as text without allocating: drivers whose engine or protocol carries
// numbers, dates and times as text (SQLite today, PostgreSQL's text protocol and ODBC
// next) format them once per value on the row path, into a buffer on the stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarlic {

// Room enough for any text the Format functions of Decimal.h, DateTime.h and this file
// write.
inline constexpr size_t kFormatBufferSize = 48;

// Each writes into `out` (kFormatBufferSize bytes) and returns the length written.
size_t FormatDouble(double value, char* out);  // shortest text that reads back the same
size_t FormatInteger(int64_t value, char* out);

}  // namespace tarlic
