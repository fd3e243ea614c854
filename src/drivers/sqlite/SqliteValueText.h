// The text forms in which SQLite holds our decimals, dates and times, written and read
// without allocating (these run once per value on the row path). Dates and times are
// ISO 8601 text, the form SQLite's own date functions read and write: "yyyy-mm-dd",
// "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss", with ".ffffff" only when there are microseconds
// (they are read back with the parsers of dataset/ValueText.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dataset/Value.h"

namespace tarlic::driver::sqlite {

// Room enough for any text the Format functions write.
inline constexpr size_t kFormatBufferSize = 48;

// Each writes into `out` (kFormatBufferSize bytes) and returns the length written.
size_t FormatDecimal(const Decimal& value, char* out);  // "-123.4500": all `scale` decimals
size_t FormatDate(const Date& value, char* out);
size_t FormatTime(const Time& value, char* out);
size_t FormatTimestamp(const Timestamp& value, char* out);
size_t FormatDouble(double value, char* out);  // shortest text that reads back the same
size_t FormatInteger(int64_t value, char* out);

// Exact reading of "[+-]digits[.digits][e[+-]digits]"; false for anything else or for more
// than 38 significant digits.
bool ParseDecimal(std::string_view text, Decimal& out);
// The decimal of the shortest text that reads back as the same REAL (trailing zeros
// dropped): all the digits the double holds. Exact for every decimal of up to 15 digits
// that was stored as a REAL; false for infinities, NaN and more than 38 digits.
bool DecimalFromReal(double value, Decimal& out);
// The same decimal, found by arithmetic alone, when it has at most `scale` decimals and at
// most 15 digits; false otherwise (DecimalFromReal then decides).
bool DecimalFromRealAtScale(double value, int32_t scale, Decimal& out);

// Digits of the unscaled value without its trailing zeros (0 for zero).
int SignificantDigits(const Decimal& value);
// The integral value of `value` when it has no fraction and fits 64 bits.
bool IntegralValue(const Decimal& value, int64_t& out);
// Brings `value` to `scale` when that loses no digit and stays within 38 digits.
bool RescaleExact(Decimal& value, int32_t scale);

}  // namespace tarlic::driver::sqlite
