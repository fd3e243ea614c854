// The exact decimal number and its text forms. One parser serves both the strict reading
// of a driver's stored text and the lenient reading of a script's or a user's text, so a
// number cannot read one way in a value and another way in a driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/ValueText.h"

namespace tarlic {

// Exact decimal number: value = unscaled / 10^scale.
struct Decimal {
  __int128 unscaled = 0;
  int32_t scale = 0;  // 0..38

  static constexpr int kMaxDigits = 38;
  // Same number with another scale; throws ConversionError when digits would be lost or
  // the result does not fit 38 digits.
  Decimal rescaled(int32_t newScale) const;
  std::string toString() const;  // "-123.4500" (always `scale` decimals)
  // Like ParseDecimal, with blanks around the text allowed; throws ConversionError saying
  // why the text is not a decimal.
  static Decimal parse(std::string_view text);
  // Numeric equality regardless of scale (1.50 == 1.5).
  friend bool operator==(const Decimal& a, const Decimal& b);
};

// Why a text is not a decimal.
enum class DecimalTextFault : uint8_t {
  None,
  NotANumber,     // not "[+-]digits[.digits][e[+-]digits]"
  TooManyDigits,  // more than 38 significant digits written
  DoesNotFit,     // the exponent makes it 39 digits or more
  TooManyPlaces,  // more than 38 decimal places that are not zeros
};

// Exact reading of "[+-]digits[.digits][e[+-]digits]", nothing around it. The scale is
// the number of places written (less the exponent), kept within 0..38 where that loses no
// digit: "1.50" has scale 2, "1.5e3" scale 0, "1.5e-40" does not read.
DecimalTextFault ReadDecimal(std::string_view text, Decimal& out);
inline bool ParseDecimal(std::string_view text, Decimal& out) {
  return ReadDecimal(text, out) == DecimalTextFault::None;
}
// Writes "-123.4500" (all `scale` decimals) into `out` (kFormatBufferSize bytes) and
// returns the length written.
size_t FormatDecimal(const Decimal& value, char* out);

// The decimal of the shortest text that reads back as the same double (trailing zeros
// dropped): all the digits the double holds. Exact for every decimal of up to 15 digits
// that was stored as a double; false for infinities, NaN and more than 38 digits.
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

}  // namespace tarlic
