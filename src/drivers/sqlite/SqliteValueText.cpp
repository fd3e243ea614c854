/*
 * Converts decimals, dates, times and numbers to text and back, and moves decimals between scales
 * without rounding. The Format functions write into the caller's buffer, add no terminating zero
 * and return the length, so FormatTimestamp can chain two of them. A REAL becomes a decimal by
 * arithmetic in DecimalFromRealAtScale, or through its shortest text and ParseDecimal in
 * DecimalFromReal. Decimals are an unscaled integer plus a count of decimals, and functions that
 * could lose a digit return false instead.
 */
#include "drivers/sqlite/SqliteValueText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>

namespace tarlic::driver::sqlite {
namespace {

using uint128 = unsigned __int128;

// 10^0 .. 10^38; 10^38 itself bounds the 38-digit range.
constexpr uint128 Pow10(int n) {
  // 10^38 fits both the unsigned and the signed 128-bit type, but 10^39 fits neither, so callers
  // must keep n within 0..38.
  uint128 v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}
constexpr uint128 kLimit = Pow10(Decimal::kMaxDigits);

uint128 Magnitude(__int128 v) {
  // Subtracting in the unsigned type gives the right magnitude even for the smallest __int128,
  // whose signed negation would overflow.
  return v < 0 ? uint128(0) - static_cast<uint128>(v) : static_cast<uint128>(v);
}

char* Write2(char* p, unsigned v) {
  // Writes the last two digits with a leading zero: 7 becomes "07".
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

char* WriteYear(char* p, int32_t year) {
  // Years 0 to 9999 are padded to four digits, so 987 becomes "0987"; others are written as plain
  // numbers, with a minus sign if negative.
  if (year >= 0 && year <= 9999) {
    p = Write2(p, static_cast<unsigned>(year / 100));
    return Write2(p, static_cast<unsigned>(year % 100));
  }
  return std::to_chars(p, p + 12, year).ptr;
}

}  // namespace

size_t FormatDecimal(const Decimal& value, char* out) {
  // Digits are produced backwards into a scratch area, then copied in order; most values
  // fit 64 bits, where division by 10 is a multiplication rather than a library call.
  char digits[48];
  int n = 0;
  uint128 mag = Magnitude(value.unscaled);
  if (mag <= UINT64_MAX) {
    uint64_t small = static_cast<uint64_t>(mag);
    // The loop runs at least once so that zero still yields the digit "0".
    do {
      digits[n++] = static_cast<char>('0' + static_cast<int>(small % 10));
      small /= 10;
    } while (small != 0);
  } else {
    do {
      digits[n++] = static_cast<char>('0' + static_cast<int>(mag % 10));
      mag /= 10;
    } while (mag != 0);
  }
  // Unscaled 5 with scale 3 is padded to four digits and comes out as "0.005". A negative scale is
  // treated as 0.
  int scale = value.scale > 0 ? value.scale : 0;
  while (n <= scale) digits[n++] = '0';  // at least one digit before the point
  char* p = out;
  if (value.unscaled < 0) *p++ = '-';
  for (int i = n - 1; i >= 0; --i) {
    *p++ = digits[i];
    // digits[scale] is the last digit before the point. For -1234500 with scale 4 that is the "3",
    // giving "-123.4500".
    if (i == scale && scale > 0) *p++ = '.';
  }
  return static_cast<size_t>(p - out);
}

size_t FormatDate(const Date& value, char* out) {
  char* p = WriteYear(out, value.year);
  *p++ = '-';
  p = Write2(p, value.month);
  *p++ = '-';
  p = Write2(p, value.day);
  return static_cast<size_t>(p - out);
}

size_t FormatTime(const Time& value, char* out) {
  char* p = Write2(out, value.hour);
  *p++ = ':';
  p = Write2(p, value.minute);
  *p++ = ':';
  p = Write2(p, value.second);
  if (value.microsecond != 0) {
    *p++ = '.';
    uint32_t f = value.microsecond;
    // The fraction is filled from the right and always takes six digits, so 1500 microseconds
    // become ".001500".
    for (int i = 5; i >= 0; --i) {
      p[i] = static_cast<char>('0' + f % 10);
      f /= 10;
    }
    p += 6;
  }
  return static_cast<size_t>(p - out);
}

size_t FormatTimestamp(const Timestamp& value, char* out) {
  size_t n = FormatDate(value.date, out);
  out[n++] = ' ';
  return n + FormatTime(value.time, out + n);
}

size_t FormatDouble(double value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kFormatBufferSize, value).ptr - out);
}

size_t FormatInteger(int64_t value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kFormatBufferSize, value).ptr - out);
}

// Tries the column's scale directly: 12.35 at scale 4 becomes the candidate 123500, and 123500 /
// 10000 gives 12.35 back. One third at scale 2 gives 33, but 0.33 is a different double, so the
// answer is false. `out` is written only on success.
bool DecimalFromRealAtScale(double value, int32_t scale, Decimal& out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // The table ends at 1e22 because that is the largest power of ten a double holds exactly; the
  // check below relies on an exact divisor.
  if (scale < 0 || scale >= static_cast<int32_t>(std::size(kPow10))) return false;
  const double scaled = value * kPow10[scale];
  // Written as a negated "less than" so that NaN, for which every comparison is false, is refused
  // along with large values and infinities.
  if (!(std::fabs(scaled) < 1e15)) return false;
  // Below 2^50 adding one half is exact, so the truncation rounds to the nearest integer.
  const auto candidate = static_cast<int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
  // Both operands are exact and the division rounds correctly, so this holds exactly when
  // the candidate is the decimal whose nearest double `value` is.
  if (static_cast<double>(candidate) / kPow10[scale] != value) return false;
  out.unscaled = candidate;
  out.scale = scale;
  return true;
}

bool ParseDecimal(std::string_view text, Decimal& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint128 unscaled = 0;
  int digits = 0;  // significant digits taken so far (leading zeros do not count)
  int scale = 0;
  bool anyDigit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    // The scale must grow before leading zeros are skipped: "0.005" takes one significant digit
    // but has scale 3.
    if (point) ++scale;
    if (unscaled == 0 && c == '0') continue;
    if (++digits > Decimal::kMaxDigits) return false;
    unscaled = unscaled * 10 + static_cast<unsigned>(c - '0');
  }
  if (!anyDigit) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    int exponent = 0;
    size_t start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Tested before each further digit, this keeps the exponent from overflowing an int however
      // long the text is.
      if (exponent > 1000) return false;
      exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == start) return false;
    // A positive exponent lowers the scale: "12.50e1" has unscaled 1250 and scale 2, which becomes
    // 1, that is 125.0.
    scale += negExp ? exponent : -exponent;
  }
  if (i != text.size()) return false;
  // Bring the scale into 0..38: trailing zeros may be dropped, an integer may be widened.
  while (scale > Decimal::kMaxDigits && unscaled % 10 == 0 && unscaled != 0) {
    // "1.0e-38" arrives as 10 with scale 39 and becomes 1 with scale 38.
    unscaled /= 10;
    --scale;
  }
  // Zero has no digits to lose, so a scale out of range is simply reset: "0e-50" is 0, while
  // "0.00" keeps its scale of 2.
  if (unscaled == 0) scale = scale < 0 ? 0 : (scale > Decimal::kMaxDigits ? 0 : scale);
  if (scale > Decimal::kMaxDigits) return false;
  if (scale < 0) {
    // The exponent is bounded first so that Pow10 stays in range, and the size is checked by
    // division before multiplying. "1e37" passes with 38 digits; "1e38" would need 39 and is
    // refused.
    if (-scale > Decimal::kMaxDigits || unscaled >= kLimit / Pow10(-scale)) return false;
    unscaled *= Pow10(-scale);
    scale = 0;
  }
  out.unscaled = negative ? -static_cast<__int128>(unscaled) : static_cast<__int128>(unscaled);
  out.scale = scale;
  return true;
}

bool DecimalFromReal(double value, Decimal& out) {
  if (!std::isfinite(value)) return false;
  // The shortest text that reads back as the same double: every digit the double holds
  // (up to 17), none of its binary expansion beyond them. Fifteen digits, what SQLite
  // prints, would cut 12345678901234.568 to 12345678901234.6.
  char text[40];
  // Scientific form keeps the text short for any magnitude, where fixed form could need hundreds
  // of digits. 1500.0 is written "1.5e+03", which ParseDecimal widens to 1500 with scale 0.
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  if (result.ec != std::errc()) return false;
  if (!ParseDecimal(std::string_view(text, static_cast<size_t>(result.ptr - text)), out))
    return false;
  while (out.scale > 0 && out.unscaled % 10 == 0) {
    out.unscaled /= 10;
    --out.scale;
  }
  return true;
}

// The scale plays no part: 123.4500 is held as 1234500 and counts 5 digits, while zeros inside the
// number, as in 10050, do count.
int SignificantDigits(const Decimal& value) {
  uint128 mag = Magnitude(value.unscaled);
  int n = 0;
  if (mag <= UINT64_MAX) {
    uint64_t small = static_cast<uint64_t>(mag);
    while (small != 0 && small % 10 == 0) small /= 10;
    for (; small != 0; small /= 10) ++n;
    return n;
  }
  while (mag != 0 && mag % 10 == 0) mag /= 10;
  for (; mag != 0; mag /= 10) ++n;
  return n;
}

bool IntegralValue(const Decimal& value, int64_t& out) {
  if (value.scale < 0 || value.scale > Decimal::kMaxDigits) return false;
  if (value.scale == 0 && value.unscaled >= INT64_MIN && value.unscaled <= INT64_MAX) {
    out = static_cast<int64_t>(value.unscaled);
    return true;
  }
  // 10^18 is the largest power of ten that fits 64 bits, hence the limit on the scale. 12.00 is
  // 1200 / 100 and gives 12; 12.50 leaves a remainder of 50 and is refused.
  if (value.scale <= 18 && value.unscaled >= INT64_MIN && value.unscaled <= INT64_MAX) {
    const auto small = static_cast<int64_t>(value.unscaled);
    static constexpr auto kPowers = [] {
      std::array<int64_t, 19> p{};
      for (int i = 0; i < 19; ++i) p[i] = static_cast<int64_t>(Pow10(i));
      return p;
    }();
    const int64_t divisor = kPowers[static_cast<size_t>(value.scale)];
    if (small % divisor != 0) return false;
    out = small / divisor;
    return true;
  }
  // Wider values may still reduce to 64 bits: unscaled 10^20 with scale 2 is 10^18. The range is
  // therefore checked only after the division.
  __int128 divisor = static_cast<__int128>(Pow10(value.scale));
  if (value.unscaled % divisor != 0) return false;
  __int128 whole = value.unscaled / divisor;
  if (whole < INT64_MIN || whole > INT64_MAX) return false;
  out = static_cast<int64_t>(whole);
  return true;
}

bool RescaleExact(Decimal& value, int32_t scale) {
  if (scale < 0 || scale > Decimal::kMaxDigits) return false;
  if (scale == value.scale) return true;
  if (scale > value.scale) {
    uint128 factor = Pow10(scale - value.scale);
    // Comparing with the quotient avoids overflow in the multiplication. 125 at scale 1 brought to
    // scale 3 has factor 100 and becomes 12500.
    if (Magnitude(value.unscaled) >= kLimit / factor) return false;
    value.unscaled *= static_cast<__int128>(factor);
  } else {
    __int128 divisor = static_cast<__int128>(Pow10(value.scale - scale));
    // Only zeros may be dropped: 12500 at scale 3 goes to scale 1 as 125, but not to scale 0. On
    // failure `value` is left unchanged.
    if (value.unscaled % divisor != 0) return false;
    value.unscaled /= divisor;
  }
  value.scale = scale;
  return true;
}

}  // namespace tarlic::driver::sqlite
