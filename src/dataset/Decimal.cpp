#include "dataset/Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {
namespace {

using uint128 = unsigned __int128;

// 10^0 .. 10^38; 10^38 still fits a signed 128-bit integer (max ~1.7e38) and bounds the
// 38-digit range.
constexpr uint128 Pow10(int n) {
  uint128 v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}
constexpr uint128 kLimit = Pow10(Decimal::kMaxDigits);

uint128 Magnitude(__int128 v) {
  return v < 0 ? uint128(0) - static_cast<uint128>(v) : static_cast<uint128>(v);
}

// Past this an exponent cannot be brought back within 38 digits by any number of places
// written; reading stops growing it so that it cannot overflow.
constexpr int64_t kExponentCeiling = 1000000;

}  // namespace

// ---- text ----

DecimalTextFault ReadDecimal(std::string_view text, Decimal& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint128 unscaled = 0;
  int digits = 0;      // significant digits taken so far (leading zeros do not count)
  int64_t places = 0;  // digits after the point
  bool anyDigit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    if (point) ++places;
    if (unscaled == 0 && c == '0') continue;
    if (++digits > Decimal::kMaxDigits) return DecimalTextFault::TooManyDigits;
    unscaled = unscaled * 10 + static_cast<unsigned>(c - '0');
  }
  if (!anyDigit) return DecimalTextFault::NotANumber;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    const size_t start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (exponent < kExponentCeiling) exponent = exponent * 10 + (text[i] - '0');
    if (i == start) return DecimalTextFault::NotANumber;
    if (negExp) exponent = -exponent;
  }
  if (i != text.size()) return DecimalTextFault::NotANumber;
  // A negative scale means zeros to append; more than 38 places may drop trailing zeros.
  int64_t scale = places - exponent;
  if (unscaled == 0) {
    out.unscaled = 0;
    out.scale = static_cast<int32_t>(scale < 0                     ? 0
                                     : scale > Decimal::kMaxDigits ? Decimal::kMaxDigits
                                                                   : scale);
    return DecimalTextFault::None;
  }
  if (scale < 0) {
    if (-scale > Decimal::kMaxDigits || unscaled >= kLimit / Pow10(static_cast<int>(-scale)))
      return DecimalTextFault::DoesNotFit;
    unscaled *= Pow10(static_cast<int>(-scale));
    scale = 0;
  }
  while (scale > Decimal::kMaxDigits && unscaled % 10 == 0) {
    unscaled /= 10;
    --scale;
  }
  if (scale > Decimal::kMaxDigits) return DecimalTextFault::TooManyPlaces;
  out.unscaled = negative ? -static_cast<__int128>(unscaled) : static_cast<__int128>(unscaled);
  out.scale = static_cast<int32_t>(scale);
  return DecimalTextFault::None;
}

size_t FormatDecimal(const Decimal& value, char* out) {
  // Digits are produced backwards into a scratch area, then copied in order; most values
  // fit 64 bits, where division by 10 is a multiplication rather than a library call.
  char digits[48];
  int n = 0;
  uint128 mag = Magnitude(value.unscaled);
  if (mag <= UINT64_MAX) {
    uint64_t small = static_cast<uint64_t>(mag);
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
  int scale = value.scale > 0 ? value.scale : 0;
  while (n <= scale) digits[n++] = '0';  // at least one digit before the point
  char* p = out;
  if (value.unscaled < 0) *p++ = '-';
  for (int i = n - 1; i >= 0; --i) {
    *p++ = digits[i];
    if (i == scale && scale > 0) *p++ = '.';
  }
  return static_cast<size_t>(p - out);
}

// ---- Decimal ----

Decimal Decimal::rescaled(int32_t newScale) const {
  if (newScale < 0 || newScale > kMaxDigits)
    throw ConversionError("Decimal scale " + std::to_string(newScale) + " is out of range");
  Decimal r;
  r.scale = newScale;
  if (newScale >= scale) {
    const uint128 factor = Pow10(newScale - scale);
    // |unscaled| * factor must stay below 10^38.
    if (Magnitude(unscaled) > (kLimit - 1) / factor)
      throw ConversionError("Decimal value " + toString() + " does not fit " +
                            std::to_string(kMaxDigits) + " digits with scale " +
                            std::to_string(newScale));
    r.unscaled = unscaled * static_cast<__int128>(factor);
  } else {
    const auto divisor = static_cast<__int128>(Pow10(scale - newScale));
    if (unscaled % divisor != 0)
      throw ConversionError("Decimal value " + toString() + " cannot be stored with " +
                            std::to_string(newScale) + " decimal places without losing digits");
    r.unscaled = unscaled / divisor;
  }
  return r;
}

std::string Decimal::toString() const {
  char text[kFormatBufferSize];
  return std::string(text, FormatDecimal(*this, text));
}

Decimal Decimal::parse(std::string_view text) {
  Decimal r;
  const std::string max = std::to_string(kMaxDigits);
  switch (ReadDecimal(Trim(text), r)) {
    case DecimalTextFault::None:
      return r;
    case DecimalTextFault::NotANumber:
      break;
    case DecimalTextFault::TooManyDigits:
      throw ConversionError("Decimal value \"" + std::string(text) + "\" has more than " + max +
                            " digits");
    case DecimalTextFault::DoesNotFit:
      throw ConversionError("Decimal value \"" + std::string(text) + "\" does not fit " + max +
                            " digits");
    case DecimalTextFault::TooManyPlaces:
      throw ConversionError("Decimal value \"" + std::string(text) + "\" has more than " + max +
                            " decimal places");
  }
  throw ConversionError("\"" + std::string(text) + "\" is not a valid decimal number");
}

bool operator==(const Decimal& a, const Decimal& b) {
  if (a.scale == b.scale) return a.unscaled == b.unscaled;
  // Compare whole parts, then the fractions brought to the larger scale; the fractions are
  // below 10^scale, so they can be widened without overflow.
  const auto da = static_cast<__int128>(Pow10(a.scale)), db = static_cast<__int128>(Pow10(b.scale));
  if (a.unscaled / da != b.unscaled / db) return false;
  const int s = a.scale > b.scale ? a.scale : b.scale;
  const __int128 fa = (a.unscaled % da) * static_cast<__int128>(Pow10(s - a.scale));
  const __int128 fb = (b.unscaled % db) * static_cast<__int128>(Pow10(s - b.scale));
  return fa == fb;
}

// ---- doubles ----

bool DecimalFromRealAtScale(double value, int32_t scale, Decimal& out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (scale < 0 || scale >= static_cast<int32_t>(std::size(kPow10))) return false;
  const double scaled = value * kPow10[scale];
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

bool DecimalFromReal(double value, Decimal& out) {
  if (!std::isfinite(value)) return false;
  // The shortest text that reads back as the same double: every digit the double holds
  // (up to 17), none of its binary expansion beyond them. Fifteen digits, what SQLite
  // prints, would cut 12345678901234.568 to 12345678901234.6.
  char text[40];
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

// ---- digits and scale ----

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
  const auto divisor = static_cast<__int128>(Pow10(value.scale));
  if (value.unscaled % divisor != 0) return false;
  const __int128 whole = value.unscaled / divisor;
  if (whole < INT64_MIN || whole > INT64_MAX) return false;
  out = static_cast<int64_t>(whole);
  return true;
}

bool RescaleExact(Decimal& value, int32_t scale) {
  if (scale < 0 || scale > Decimal::kMaxDigits) return false;
  if (scale == value.scale) return true;
  if (scale > value.scale) {
    const uint128 factor = Pow10(scale - value.scale);
    if (Magnitude(value.unscaled) >= kLimit / factor) return false;
    value.unscaled *= static_cast<__int128>(factor);
  } else {
    const auto divisor = static_cast<__int128>(Pow10(value.scale - scale));
    if (value.unscaled % divisor != 0) return false;
    value.unscaled /= divisor;
  }
  value.scale = scale;
  return true;
}

}  // namespace tarlic
