#include "dataset/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "dataset/Errors.h"
#include "dataset/ValueText.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

using Int128 = __int128;

// 10^n for n in 0..38; 10^38 still fits a signed 128-bit integer (max ~1.7e38).
Int128 Pow10(int n) {
  Int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

const Int128 kDecimalLimit = Pow10(Decimal::kMaxDigits);  // exclusive bound of |unscaled|

Int128 Abs128(Int128 v) {
  return v < 0 ? -v : v;
}

std::string UnsignedDigits(Int128 v) {
  // v >= 0
  char buf[48];
  int pos = sizeof buf;
  do {
    buf[--pos] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  return std::string(buf + pos, sizeof buf - pos);
}

[[noreturn]] void CannotConvert(const Value& v, const char* wanted) {
  if (v.isNull()) throw ConversionError(std::string("Null value cannot be read as ") + wanted);
  std::string text = v.type() == DataType::Binary ? std::string("(binary)") : v.asText();
  if (text.size() > 64) text = text.substr(0, 64) + "...";
  throw ConversionError(std::string(DataTypeName(v.type())) + " value \"" + text +
                        "\" cannot be read as " + wanted);
}

// Civil calendar <-> day count, after H. Hinnant's public-domain algorithms; proleptic
// Gregorian, valid far beyond years 1..9999.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void FormatDate(std::string& out, const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year),
                static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
  out += buf;
}

void FormatTime(std::string& out, const Time& t) {
  char buf[32];
  if (t.microsecond != 0)
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%06u", static_cast<unsigned>(t.hour),
                  static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second),
                  static_cast<unsigned>(t.microsecond));
  else
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", static_cast<unsigned>(t.hour),
                  static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second));
  out += buf;
}

}  // namespace

const char* DataTypeName(DataType type) {
  switch (type) {
    case DataType::Unknown:
      return "Unknown";
    case DataType::Boolean:
      return "Boolean";
    case DataType::Integer:
      return "Integer";
    case DataType::Float:
      return "Float";
    case DataType::Decimal:
      return "Decimal";
    case DataType::Date:
      return "Date";
    case DataType::Time:
      return "Time";
    case DataType::Timestamp:
      return "Timestamp";
    case DataType::Text:
      return "Text";
    case DataType::Binary:
      return "Binary";
  }
  return "Unknown";
}

// ---- Decimal ----

Decimal Decimal::rescaled(int32_t newScale) const {
  if (newScale < 0 || newScale > kMaxDigits)
    throw ConversionError("Decimal scale " + std::to_string(newScale) + " is out of range");
  Decimal r;
  r.scale = newScale;
  if (newScale >= scale) {
    const Int128 factor = Pow10(newScale - scale);
    // |unscaled| * factor must stay below 10^38.
    if (Abs128(unscaled) > (kDecimalLimit - 1) / factor)
      throw ConversionError("Decimal value " + toString() + " does not fit " +
                            std::to_string(kMaxDigits) + " digits with scale " +
                            std::to_string(newScale));
    r.unscaled = unscaled * factor;
  } else {
    const Int128 divisor = Pow10(scale - newScale);
    if (unscaled % divisor != 0)
      throw ConversionError("Decimal value " + toString() + " cannot be stored with " +
                            std::to_string(newScale) + " decimal places without losing digits");
    r.unscaled = unscaled / divisor;
  }
  return r;
}

std::string Decimal::toString() const {
  const bool negative = unscaled < 0;
  std::string digits = UnsignedDigits(Abs128(unscaled));
  if (scale > 0 && static_cast<int32_t>(digits.size()) <= scale)
    digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
  std::string out;
  out.reserve(digits.size() + 2);
  if (negative) out += '-';
  if (scale > 0) {
    const size_t intLen = digits.size() - static_cast<size_t>(scale);
    out.append(digits, 0, intLen);
    out += '.';
    out.append(digits, intLen, std::string::npos);
  } else {
    out += digits;
  }
  return out;
}

Decimal Decimal::parse(std::string_view text) {
  const std::string_view original = text;
  auto fail = [&]() -> Decimal {
    throw ConversionError("\"" + std::string(original) + "\" is not a valid decimal number");
  };
  text = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Int128 unscaled = 0;
  int digits = 0;    // significant digits kept in `unscaled`
  int fraction = 0;  // digits after the point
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
    if (point) ++fraction;
    if (unscaled == 0 && c == '0') continue;  // leading zeros do not count
    if (++digits > kMaxDigits)
      throw ConversionError("Decimal value \"" + std::string(original) + "\" has more than " +
                            std::to_string(kMaxDigits) + " digits");
    unscaled = unscaled * 10 + (c - '0');
  }
  if (!anyDigit) return fail();
  int exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const std::string_view exp = text.substr(i);
    const char* first = exp.data();
    const char* last = exp.data() + exp.size();
    if (!exp.empty() && exp.front() == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, exponent);
    if (ec != std::errc() || ptr != last || first == last) return fail();
    i = text.size();
  }
  if (i != text.size()) return fail();
  Decimal r;
  r.unscaled = negative ? -unscaled : unscaled;
  // scale = fraction - exponent; a negative scale means trailing zeros to append.
  const int64_t scale = static_cast<int64_t>(fraction) - exponent;
  if (scale < 0) {
    const auto tooBig = [&]() -> Decimal {
      throw ConversionError("Decimal value \"" + std::string(original) + "\" does not fit " +
                            std::to_string(kMaxDigits) + " digits");
    };
    if (unscaled == 0) return r;
    if (-scale > kMaxDigits) return tooBig();
    const Int128 factor = Pow10(static_cast<int>(-scale));
    if (unscaled > (kDecimalLimit - 1) / factor) return tooBig();
    r.unscaled *= factor;
    return r;
  }
  if (scale > kMaxDigits) {
    // More decimal places than a decimal holds: fine only when the extra ones are zeros.
    if (unscaled == 0) return Decimal{0, kMaxDigits};
    const int64_t drop = scale - kMaxDigits;
    if (drop > kMaxDigits || r.unscaled % Pow10(static_cast<int>(drop)) != 0)
      throw ConversionError("Decimal value \"" + std::string(original) + "\" has more than " +
                            std::to_string(kMaxDigits) + " decimal places");
    r.unscaled /= Pow10(static_cast<int>(drop));
    r.scale = kMaxDigits;
    return r;
  }
  r.scale = static_cast<int32_t>(scale);
  return r;
}

bool operator==(const Decimal& a, const Decimal& b) {
  if (a.scale == b.scale) return a.unscaled == b.unscaled;
  // Compare whole parts, then the fractions brought to the larger scale; the fractions are
  // below 10^scale, so they can be widened without overflow.
  const Int128 da = Pow10(a.scale), db = Pow10(b.scale);
  if (a.unscaled / da != b.unscaled / db) return false;
  const int s = a.scale > b.scale ? a.scale : b.scale;
  const Int128 fa = (a.unscaled % da) * Pow10(s - a.scale);
  const Int128 fb = (b.unscaled % db) * Pow10(s - b.scale);
  return fa == fb;
}

// ---- Date, Time, Timestamp ----

int64_t Date::toDays() const {
  return DaysFromCivil(year, month, day);
}

Date Date::fromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  Date r;
  r.year = static_cast<int32_t>(y + (m <= 2));
  r.month = static_cast<uint8_t>(m);
  r.day = static_cast<uint8_t>(d);
  return r;
}

std::string Date::toString() const {
  std::string out;
  FormatDate(out, *this);
  return out;
}

int64_t Time::toMicros() const {
  return ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond;
}

Time Time::fromMicros(int64_t micros) {
  constexpr int64_t kDay = 86400LL * 1000000;
  micros %= kDay;
  if (micros < 0) micros += kDay;
  Time t;
  t.microsecond = static_cast<uint32_t>(micros % 1000000);
  int64_t secs = micros / 1000000;
  t.second = static_cast<uint8_t>(secs % 60);
  secs /= 60;
  t.minute = static_cast<uint8_t>(secs % 60);
  t.hour = static_cast<uint8_t>(secs / 60);
  return t;
}

std::string Time::toString() const {
  std::string out;
  FormatTime(out, *this);
  return out;
}

std::string Timestamp::toString() const {
  std::string out;
  FormatDate(out, date);
  out += ' ';
  FormatTime(out, time);
  return out;
}

// ---- Value ----

bool Value::asBool() const {
  switch (type_) {
    case DataType::Boolean:
      return u_.b;
    case DataType::Integer:
      return u_.i != 0;
    case DataType::Float:
      return u_.d != 0;
    case DataType::Decimal:
      return u_.dec.unscaled != 0;
    case DataType::Text: {
      const std::string_view t = Trim(bytes_);
      if (SameText(t, "true") || t == "1") return true;
      if (SameText(t, "false") || t == "0") return false;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Boolean");
}

int64_t Value::asInt() const {
  switch (type_) {
    case DataType::Boolean:
      return u_.b ? 1 : 0;
    case DataType::Integer:
      return u_.i;
    case DataType::Float: {
      // Only whole numbers in range: a fraction would be lost silently otherwise.
      const double d = u_.d;
      if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
          d < 9223372036854775808.0)
        return static_cast<int64_t>(d);
      break;
    }
    case DataType::Decimal: {
      const Int128 div = Pow10(u_.dec.scale);
      if (u_.dec.unscaled % div != 0) break;
      const Int128 whole = u_.dec.unscaled / div;
      if (whole < std::numeric_limits<int64_t>::min() ||
          whole > std::numeric_limits<int64_t>::max())
        break;
      return static_cast<int64_t>(whole);
    }
    case DataType::Text: {
      const std::string_view t = Trim(bytes_);
      int64_t v = 0;
      const char* first = t.data();
      if (!t.empty() && t.front() == '+') ++first;
      auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
      if (ec == std::errc() && ptr == t.data() + t.size() && first != ptr) return v;
      // "12.000" and "1e3" are whole numbers too.
      try {
        Value dec;
        dec.setDecimal(Decimal::parse(t));
        return dec.asInt();
      } catch (const ConversionError&) {
      }
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Integer");
}

double Value::asDouble() const {
  switch (type_) {
    case DataType::Boolean:
      return u_.b ? 1 : 0;
    case DataType::Integer:
      return static_cast<double>(u_.i);
    case DataType::Float:
      return u_.d;
    case DataType::Decimal: {
      // Through the text: strtod rounds correctly, a division would not.
      const std::string s = u_.dec.toString();
      return std::strtod(s.c_str(), nullptr);
    }
    case DataType::Text: {
      const std::string_view t = Trim(bytes_);
      double v = 0;
      const char* first = t.data();
      if (!t.empty() && t.front() == '+') ++first;
      auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
      if (ec == std::errc() && ptr == t.data() + t.size() && first != ptr) return v;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Float");
}

Decimal Value::asDecimal() const {
  switch (type_) {
    case DataType::Boolean:
      return Decimal{u_.b ? 1 : 0, 0};
    case DataType::Integer:
      return Decimal{u_.i, 0};
    case DataType::Float: {
      if (!std::isfinite(u_.d)) break;
      // The shortest text that reads back as the same double: 0.1 becomes 0.1, not the
      // binary expansion.
      char buf[64];
      auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, u_.d);
      if (ec != std::errc()) break;
      return Decimal::parse(std::string_view(buf, static_cast<size_t>(ptr - buf)));
    }
    case DataType::Decimal:
      return u_.dec;
    case DataType::Text:
      return Decimal::parse(bytes_);
    default:
      break;
  }
  CannotConvert(*this, "Decimal");
}

Date Value::asDate() const {
  switch (type_) {
    case DataType::Date:
      return u_.date;
    case DataType::Timestamp:
      // A time of day would be lost; only midnight reads as a plain date.
      if (u_.ts.time.toMicros() == 0) return u_.ts.date;
      break;
    case DataType::Text: {
      Timestamp ts;
      if (ParseTimestampText(bytes_, ts) && ts.time.toMicros() == 0) return ts.date;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Date");
}

Time Value::asTime() const {
  switch (type_) {
    case DataType::Time:
      return u_.time;
    case DataType::Text: {
      Time t;
      if (ParseTimeText(bytes_, t)) return t;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Time");
}

Timestamp Value::asTimestamp() const {
  switch (type_) {
    case DataType::Timestamp:
      return u_.ts;
    case DataType::Date:
      return Timestamp{u_.date, Time{}};
    case DataType::Text: {
      Timestamp ts;
      if (ParseTimestampText(bytes_, ts)) return ts;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Timestamp");
}

std::string Value::asText() const {
  switch (type_) {
    case DataType::Unknown:
      return {};
    case DataType::Boolean:
      return u_.b ? "True" : "False";
    case DataType::Integer:
      return std::to_string(u_.i);
    case DataType::Float: {
      char buf[64];
      auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, u_.d);
      return ec == std::errc() ? std::string(buf, ptr) : std::string();
    }
    case DataType::Decimal:
      return u_.dec.toString();
    case DataType::Date:
      return u_.date.toString();
    case DataType::Time:
      return u_.time.toString();
    case DataType::Timestamp:
      return u_.ts.toString();
    case DataType::Text:
    case DataType::Binary:
      return bytes_;
  }
  return {};
}

bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case DataType::Unknown:
      return true;
    case DataType::Boolean:
      return a.u_.b == b.u_.b;
    case DataType::Integer:
      return a.u_.i == b.u_.i;
    case DataType::Float:
      return a.u_.d == b.u_.d;
    case DataType::Decimal:
      return a.u_.dec == b.u_.dec;
    case DataType::Date:
      return a.u_.date == b.u_.date;
    case DataType::Time:
      return a.u_.time == b.u_.time;
    case DataType::Timestamp:
      return a.u_.ts == b.u_.ts;
    case DataType::Text:
    case DataType::Binary:
      return a.bytes_ == b.bytes_;
  }
  return false;
}

}  // namespace tarlic
