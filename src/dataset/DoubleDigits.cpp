/*
 * Moves numbers between doubles, floats, decimals and integers only where no digit is lost,
 * judging a double by its shortest round-trip digits. An empty optional means the target cannot
 * hold the number. The two functions that take a Value build on the others and turn that empty
 * result into a ConversionError naming the column.
 */
#include "dataset/DoubleDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "dataset/Errors.h"
#include "dataset/ValueText.h"

namespace tarlic {

std::optional<Decimal> ExactDecimalOfDouble(double v, int32_t scale) {
  Decimal d;
  // Arithmetic answers the common case (a few places, up to 15 digits) without text.
  if (scale >= 0 && DecimalFromRealAtScale(v, scale, d)) return d;
  if (!DecimalFromReal(v, d)) return std::nullopt;
  // 1.995 reads as 1995 at scale 3; scale 2 would drop the 5, so the result is empty. A negative
  // scale skips this step and keeps the digits' own scale.
  if (scale >= 0 && !RescaleExact(d, scale)) return std::nullopt;
  return d;
}

std::optional<float> ExactFloatOfDouble(double v) {
  if (std::isnan(v) || std::isinf(v)) return static_cast<float>(v);
  // The largest float's shortest digits, 3.4028235e+38, read as a double lie just beyond
  // it: such a double still stands for that float.
  constexpr float kMax = std::numeric_limits<float>::max();
  // Narrowing a double beyond the float range is undefined, so such a value becomes the largest
  // float of its sign and the digit check below decides.
  const float f = std::fabs(v) <= kMax ? static_cast<float>(v) : std::copysign(kMax, v);
  if (static_cast<double>(f) == v) return f;
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, f);
  if (ec != std::errc()) return std::nullopt;
  double back = 0;
  // 0.1f widened is not 0.1, but its text "0.1" reads back as the double 0.1, so it matches.
  std::from_chars(text, end, back);
  if (back != v) return std::nullopt;
  return f;
}

std::optional<double> ExactDoubleOfDecimal(const Decimal& d) {
  char text[kFormatBufferSize];
  const size_t n = FormatDecimal(d, text);
  text[n] = '\0';
  const double v = std::strtod(text, nullptr);
  Decimal back;
  if (!DecimalFromReal(v, back) || !(back == d)) return std::nullopt;
  return v;
}

std::optional<double> ExactDoubleOfInteger(int64_t v) {
  // 2^53 + 1 rounds to 2^53 here, so the conversion back differs and the result is empty.
  const double d = static_cast<double>(v);
  // 2^63 itself is no int64: the conversion back is checked before it is made.
  if (d >= 9223372036854775808.0 || static_cast<int64_t>(d) != v) return std::nullopt;
  return d;
}

double ExactDoubleOf(const Value& value, const char* column) {
  std::optional<double> exact;
  switch (value.type()) {
    case DataType::Integer:
      exact = ExactDoubleOfInteger(value.rawInt());
      break;
    case DataType::Decimal:
      exact = ExactDoubleOfDecimal(value.rawDecimal());
      break;
    default:
      return value.asDouble();
  }
  if (!exact)
    throw ConversionError("value " + value.asText() + " has more digits than " + column + " keeps");
  return *exact;
}

float ExactFloatOf(const Value& value, const char* column) {
  const double d = ExactDoubleOf(value, column);
  if (const std::optional<float> f = ExactFloatOfDouble(d)) return *f;
  char text[kFormatBufferSize];
  const std::string shown(text, FormatDouble(d, text));
  // Infinities and NaN have already been returned as floats, so d is finite here.
  if (std::fabs(d) > std::numeric_limits<float>::max())
    throw ConversionError("value " + shown + " is out of range for " + column);
  throw ConversionError("value " + shown + " has more digits than " + column + " keeps");
}

}  // namespace tarlic
