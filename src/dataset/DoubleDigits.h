// A double stands for its shortest round-trip digits: 1.995 is the decimal 1.995, not the
// binary fraction 1.99499999999999999555910790149937 that holds it. Writing a double into
// an exact or a narrower column asks whether the column holds those digits exactly; a
// destination that would round them instead must refuse the value.
#pragma once

#include <cstdint>
#include <optional>

#include "dataset/Decimal.h"
#include "dataset/Value.h"

namespace tarlic {

// The double's shortest round-trip digits as a decimal of scale `scale` (0..38), when they
// have at most `scale` places and the result stays within 38 digits; nullopt otherwise
// (and for infinities and NaN). With a negative `scale`, the digits at their own scale
// (trailing zeros dropped). 0.1 at scale 2 is 0.10; 1.995 at scale 2 is nullopt.
std::optional<Decimal> ExactDecimalOfDouble(double v, int32_t scale);

// The float that holds `v`: the one whose bits are exactly `v`, or the one whose shortest
// digits are `v`'s shortest digits (0.1 is the float 0.1f, as a real column shows it and as
// reading a real gives it back); nullopt when no float holds it (more digits than a float
// keeps, or beyond its range).
std::optional<float> ExactFloatOfDouble(double v);

// The double whose shortest digits are the decimal's digits, when there is one: 0.1 and
// 12345678901234.568 have one, 0.12345678901234567 (17 significant digits) has none.
std::optional<double> ExactDoubleOfDecimal(const Decimal& d);

// The double equal to `v`, when one is (every integer up to 2^53, and larger ones with
// enough trailing zero bits).
std::optional<double> ExactDoubleOfInteger(int64_t v);

// `value` (any that reads as a number) as the double or the float that is the same number;
// ConversionError naming `column` (the column type, "double precision") when that type
// cannot keep all of its digits. A text is read as the column would read it.
double ExactDoubleOf(const Value& value, const char* column);
float ExactFloatOf(const Value& value, const char* column);

}  // namespace tarlic
