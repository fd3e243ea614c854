/*
 * Converts a stored value to the type a caller asks for, and compares two values. Each converting
 * accessor switches on the stored type, returns once it finds an acceptable reading, and otherwise
 * breaks out of the switch to CannotConvert, which throws. Null has the type Unknown, so it leaves
 * those accessors the same way; asText instead returns an empty text for it. asInt and asDate
 * refuse a value rather than drop a fraction or a time of day.
 */
#include "dataset/Value.h"

#include <charconv>
#include <cmath>
#include <string>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Relies on asText not coming back here for a refused type, otherwise the two would recurse. Null
// is handled first because it has no content to quote.
[[noreturn]] void CannotConvert(const Value& v, const char* wanted) {
  if (v.isNull()) throw ConversionError(std::string("Null value cannot be read as ") + wanted);
  std::string text = v.type() == DataType::Binary ? std::string("(binary)") : v.asText();
  // Keeps messages short: a text of 70 bytes is quoted as its first 64 followed by "...".
  if (text.size() > 64) text = text.substr(0, 64) + "...";
  throw ConversionError(std::string(DataTypeName(v.type())) + " value \"" + text +
                        "\" cannot be read as " + wanted);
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
  // Reached only by a number outside the enumerators; the switch has no default.
  return "Unknown";
}

// ---- Value ----

bool Value::asBool() const {
  switch (type_) {
    case DataType::Boolean:
      return u_.b;
    case DataType::Integer:
      return u_.i != 0;
    case DataType::Float:
      // NaN compares unequal to 0, so it reads as true.
      return u_.d != 0;
    case DataType::Decimal:
      return u_.dec.unscaled != 0;
    // Text is stricter than the numeric types: Integer 2 is true, but the text "2" is refused.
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
      // The upper bound is exclusive because 2^63 itself does not fit an int64_t, while -2^63
      // does. Casting a double outside this range would be undefined behaviour.
      if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
          d < 9223372036854775808.0)
        return static_cast<int64_t>(d);
      break;
    }
    case DataType::Decimal: {
      int64_t whole = 0;
      if (IntegralValue(u_.dec, whole)) return whole;
      break;
    }
    case DataType::Text: {
      const std::string_view t = Trim(bytes_);
      int64_t v = 0;
      const char* first = t.data();
      // std::from_chars accepts a leading "-" but not a "+", so the plus is stepped over.
      if (!t.empty() && t.front() == '+') ++first;
      auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
      // The whole text must be consumed: "12abc" stops at the "a" and is not taken as 12.
      if (ec == std::errc() && ptr == t.data() + t.size() && first != ptr) return v;
      // "12.000" and "1e3" are whole numbers too.
      try {
        // The temporary holds a Decimal, so the nested call takes the Decimal branch and goes no
        // deeper. Its ConversionError is swallowed so that the final message quotes the original
        // text and type.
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
      // This also accepts "inf" and "nan", whereas a number too large for a double, such as
      // "1e999", sets an error and is refused.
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
      // Infinity and NaN have no decimal digits to parse.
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
      // A text that does not parse leaves through the exception of Decimal::parse, not through
      // CannotConvert; asInt catches that when it is a ConversionError.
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
      // A text with a time other than midnight is refused, just as a Timestamp is.
      if (ParseTimestampText(bytes_, ts) && ts.time.toMicros() == 0) return ts.date;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "Date");
}

// A Timestamp is not accepted, since taking its time alone would lose the date.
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

// The Boolean words are ones asBool can read back. Binary returns its raw bytes, which is why
// CannotConvert puts "(binary)" in a message instead.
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

// Nothing is converted: Integer 1 and Decimal 1 are unequal. Comparing the types first also
// ensures that only the union member in use is read.
bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case DataType::Unknown:
      // Two nulls are equal whatever their buffers hold, since clear() leaves old bytes behind.
      return true;
    case DataType::Boolean:
      return a.u_.b == b.u_.b;
    case DataType::Integer:
      return a.u_.i == b.u_.i;
    case DataType::Float:
      // Follows floating-point rules, so a NaN value is not equal even to itself.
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
