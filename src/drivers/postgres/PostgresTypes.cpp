/*
 * Converts values between PostgreSQL's wire forms and the dataset's Value, in both directions. On
 * the way in, ReadField sends a field to the binary or the text reader, and both end in the same
 * date, decimal and float helpers, so a value reads alike in either form. On the way out,
 * EncodeParam turns a Value into the pointer, length and format of a ParamSlot, and refuses what
 * the column would round, cut or not hold. The limits it checks against have to be put in the slot
 * by SetColumnLimits beforehand. A value that does not convert raises ConversionError.
 */
#include "drivers/postgres/PostgresTypes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/DoubleDigits.h"
#include "dataset/Errors.h"
#include "dataset/ValueText.h"
#include "drivers/postgres/PostgresWire.h"

namespace tarlic::driver::postgres {
namespace {

// PostgreSQL counts dates and timestamps from 2000-01-01.
constexpr int64_t kEpochDays = 10957;  // 2000-01-01 in days since 1970-01-01
// The first factor is 64 bits wide because the product, 86,400,000,000, overflows a 32-bit int.
constexpr int64_t kMicrosPerDay = int64_t{86400} * 1000000;

// The fixed-width readers take their bytes without looking at the length, so this check has to
// come before them.
void CheckLength(int length, int want, const char* type) {
  if (length != want)
    throw ConversionError(std::string("PostgreSQL sent a ") + type + " of " +
                          std::to_string(length) + " bytes");
}

// Day 0 is 2000-01-01 and day -1 is 1999-12-31. PostgreSQL's own range goes from BC years to far
// beyond 9999, so the year is checked after the shift.
Date DateOfDays(int64_t daysSince2000) {
  const Date date = Date::fromDays(daysSince2000 + kEpochDays);
  if (date.year < 1 || date.year > 9999)
    throw ConversionError("date outside the years 1 to 9999 (" + std::to_string(date.year) + ")");
  return date;
}

// Division in C++ truncates toward zero, so a moment before 2000 leaves a negative remainder,
// which is moved to the day before. For -1 the quotient is 0 and the remainder -1; they become day
// -1 and 86,399,999,999, that is 1999-12-31 23:59:59.999999.
Timestamp TimestampOfMicros(int64_t micros) {
  int64_t days = micros / kMicrosPerDay;
  int64_t rest = micros % kMicrosPerDay;
  if (rest < 0) {
    rest += kMicrosPerDay;
    --days;
  }
  return Timestamp{DateOfDays(days), Time::fromMicros(rest)};
}

// The inverse of TimestampOfMicros: 2000-01-02 00:00:01 gives 86,401,000,000, and moments before
// 2000 come out negative.
int64_t MicrosOf(const Timestamp& ts) {
  return (ts.date.toDays() - kEpochDays) * kMicrosPerDay + ts.time.toMicros();
}

void SetDecimal(std::string_view text, int32_t scale, Value& out) {
  Decimal d;
  switch (ReadDecimal(text, d)) {
    case DecimalTextFault::None:
      break;
    case DecimalTextFault::NotANumber:
      throw ConversionError("numeric value " + std::string(text) + " is not a finite number");
    // Every fault other than NotANumber is reported as too many digits. Only the first 60
    // characters are quoted, so a numeric of thousands of digits does not fill the message.
    default: {
      constexpr size_t kShown = 60;
      throw ConversionError("numeric value " + std::string(text.substr(0, kShown)) +
                            (text.size() > kShown ? "..." : "") + " has more than " +
                            std::to_string(Decimal::kMaxDigits) + " digits");
    }
  }
  // A negative scale leaves the digits as they were sent.
  if (scale >= 0) RescaleExact(d, scale);
  out.setDecimal(d);
}

// The binary numeric: digit count, weight (power of 10000 of the first digit), sign,
// display scale, then the base-10000 digits. It is written out as decimal text, which the
// one decimal parser then reads with every check it makes.
void ReadNumeric(const char* data, int length, int32_t scale, Value& out) {
  // The header has to be there before it is read; below 8 bytes this call always throws.
  if (length < 8) CheckLength(length, 8, "numeric");
  // Count and weight are signed 16-bit numbers. A weight of -1 puts the first digit at 10000^-1,
  // just after the decimal point.
  const int ndigits = static_cast<int16_t>(Get16(data));
  const int weight = static_cast<int16_t>(Get16(data + 2));
  const uint16_t sign = Get16(data + 4);
  const int dscale = Get16(data + 6);
  // This keeps the digit reads below inside the field. A negative count asks for fewer than 8
  // bytes, which the length, already known to be 8 or more, cannot match.
  CheckLength(length, 8 + 2 * ndigits, "numeric");
  if (sign != 0x0000 && sign != 0x4000)
    throw ConversionError(sign == 0xC000 ? "numeric value NaN is not a finite number"
                                         : "numeric value Infinity is not a finite number");
  // More than 38 digits never fit; the text is cut there so the buffer stays small.
  constexpr int kMaxText = 4 * 12 + 1 + 4 * 12 + 2;
  // The longest text is a sign, 44 digits before the point, the point and 48 after it, 94
  // characters in all. The limits on weight and places below keep it so and must change together
  // with this size.
  char text[kMaxText + 8];
  size_t n = 0;
  if (sign == 0x4000) text[n++] = '-';
  // Powers outside the digits sent read as zero, because the server leaves out zero digits at
  // either end. With weight 0 and the digits 1234 and 5000, power 0 gives 1234, power -1 gives
  // 5000 and power -2 gives 0.
  auto digitAt = [&](int power) {  // the base-10000 digit for 10000^power
    const int k = weight - power;
    return k >= 0 && k < ndigits ? Get16(data + 8 + 2 * k) : 0;
  };
  if (weight >= 0) {
    // From weight 11 on, the value has at least 45 digits and would outgrow the buffer. Weight 10
    // still passes here with 41 to 44 digits and is left to the decimal parser's own limit.
    if (4 * (weight + 1) > 4 * 11) {
      throw ConversionError("numeric value with " + std::to_string(4 * weight + 1) +
                            " or more digits has more than 38 digits");
    }
    // Each group is written with all four digits, so a first digit of 12 becomes "0012" and the
    // text may begin with zeros.
    for (int p = weight; p >= 0; --p) {
      const unsigned g = digitAt(p);
      const char four[4] = {static_cast<char>('0' + g / 1000),
                            static_cast<char>('0' + g / 100 % 10),
                            static_cast<char>('0' + g / 10 % 10), static_cast<char>('0' + g % 10)};
      std::memcpy(text + n, four, 4);
      n += 4;
    }
  } else {
    // With a negative weight there is no whole part, so a zero goes before the point.
    text[n++] = '0';
  }
  // Places beyond the last digit are zeros; beyond 48 places they cannot fit anyway.
  const int lastPower = weight - ndigits + 1;  // power of the last digit sent
  // The display scale sets how many places are written. Above 48, only the places that the sent
  // digits reach are kept: weight -1 with two digits ends at power -2, so 8 places are enough and
  // the zeros after them are dropped without changing the value.
  int places = dscale;
  const int needed = lastPower < 0 ? -4 * lastPower : 0;
  if (places > 48) {
    if (needed > 48)
      throw ConversionError("numeric value with " + std::to_string(needed) +
                            " decimal places has more than 38 digits");
    places = needed;
  }
  if (places > 0) {
    text[n++] = '.';
    // The display scale need not be a multiple of four, so the last group may be cut short: with 2
    // places, the digit 2500 writes "25".
    for (int p = -1, written = 0; written < places; --p) {
      const unsigned g = digitAt(p);
      const char four[4] = {static_cast<char>('0' + g / 1000),
                            static_cast<char>('0' + g / 100 % 10),
                            static_cast<char>('0' + g / 10 % 10), static_cast<char>('0' + g % 10)};
      for (int j = 0; j < 4 && written < places; ++j, ++written) text[n++] = four[j];
    }
  }
  SetDecimal(std::string_view(text, n), scale, out);
}

void SetShortestFloat(float f, Value& out) {
  // The digits a real shows, read as a double: 0.1 stays 0.1 rather than the double
  // nearest the float, and written back to a real it is the same float.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  // The widened float is only the fallback. For 0.1 it would be 0.10000000149011612, while the
  // digits "0.1" read back give the double 0.1.
  double d = f;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  out.setDouble(d);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+hh", "+hh:mm" or "+hh:mm:ss" at the end of a timestamptz text, in microseconds.
bool SplitOffset(std::string_view& text, int64_t& offsetMicros) {
  const size_t sign = text.find_last_of("+-");
  // The hyphens of a date such as 2024-01-02 are at positions 4 and 7, so a sign that belongs to
  // an offset comes at position 10 or later.
  if (sign == std::string_view::npos || sign < 10) return false;  // the date's own '-'
  const std::string_view zone = text.substr(sign + 1);
  // Parts that are left out stay zero, so "+03" means three hours exactly.
  int parts[3] = {0, 0, 0};
  int count = 0;
  for (size_t i = 0; i < zone.size() && count < 3;) {
    if (i + 2 > zone.size() || HexDigit(zone[i]) < 0 || zone[i] > '9') return false;
    parts[count++] = (zone[i] - '0') * 10 + (zone[i + 1] - '0');
    i += 2;
    if (i < zone.size()) {
      if (zone[i] != ':') return false;
      ++i;
    }
  }
  // "+05:30" gives (5 * 60 + 30) * 60 = 19,800 seconds, or 19,800,000,000 microseconds; the 64-bit
  // factor keeps the product from overflowing. Both outputs are written only from here on, so a
  // false return leaves text and offset as they were.
  offsetMicros = ((parts[0] * 60 + parts[1]) * int64_t{60} + parts[2]) * 1000000;
  if (text[sign] == '-') offsetMicros = -offsetMicros;
  text = text.substr(0, sign);
  return true;
}

[[noreturn]] void Unreadable(const char* type, std::string_view text) {
  throw ConversionError("PostgreSQL " + std::string(type) + " value '" + std::string(text) +
                        "' cannot be read");
}

void ReadText(const ColumnReader& column, std::string_view text, Value& out) {
  auto bad = [&](const char* type) { Unreadable(type, text); };
  switch (column.type) {
    case oid::kBool:
      if (text == "t") return out.setBool(true);
      if (text == "f") return out.setBool(false);
      // Called directly and not through the lambda: the compiler knows that Unreadable does not
      // return, so this case needs no return before the integer cases that follow.
      Unreadable("boolean", text);
    case oid::kInt2:
    case oid::kInt4:
    case oid::kInt8:
    case oid::kOid: {
      int64_t v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars stops at the first character it cannot use, so the end is compared too;
      // otherwise "12x" would read as 12.
      if (ec != std::errc() || end != text.data() + text.size()) bad("integer");
      return out.setInt(v);
    }
    case oid::kFloat4:
    case oid::kFloat8: {
      double v = 0;
      // from_chars also takes NaN, Infinity and -Infinity, the spellings the server sends, so
      // these reach the value as non-finite doubles.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec != std::errc() || end != text.data() + text.size()) bad("float");
      // Narrowed to a float first, so that a real read as text gives the same double as one read
      // in binary form.
      if (column.type == oid::kFloat4) return SetShortestFloat(static_cast<float>(v), out);
      return out.setDouble(v);
    }
    case oid::kNumeric:
      return SetDecimal(text, column.scale, out);
    case oid::kDate: {
      Date d;
      if (!ParseDateText(text, d)) bad("date");
      return out.setDate(d);
    }
    case oid::kTime: {
      Time t;
      if (!ParseTimeText(text, t)) bad("time");
      return out.setTime(t);
    }
    case oid::kTimestamp:
    case oid::kTimestamptz: {
      std::string_view stamp = text;
      int64_t offset = 0;
      // Without an offset that can be split off, the whole text is parsed and the offset stays 0.
      if (column.type == oid::kTimestamptz) SplitOffset(stamp, offset);
      Timestamp ts;
      if (!ParseTimestampText(stamp, ts)) bad("timestamp");
      // The text shows local time, so the offset is subtracted to get UTC: 2024-01-01 02:00:00+03
      // becomes 2023-12-31 23:00:00. The way through microseconds carries over midnight and checks
      // the year again.
      if (offset != 0) ts = TimestampOfMicros(MicrosOf(ts) - offset);
      return out.setTimestamp(ts);
    }
    case oid::kBytea: {
      // Only the hex form is read: a backslash and an x, then two digits for each byte. The prefix
      // is itself two characters long, so the whole text must have an even length.
      if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0)
        bad("bytea");
      // The bytes are decoded straight into the value's own buffer, without a temporary string. A
      // bad digit throws after the buffer has been resized and partly filled, so the value must
      // not be used after a failure.
      std::string& bytes = out.buffer();
      bytes.resize((text.size() - 2) / 2);
      for (size_t i = 2, j = 0; i < text.size(); i += 2, ++j) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) bad("bytea");
        bytes[j] = static_cast<char>(hi * 16 + lo);
      }
      return out.markBinary();
    }
    default:
      return out.setText(text);
  }
}

void ReadBinary(const ColumnReader& column, const char* data, int length, Value& out) {
  switch (column.type) {
    case oid::kBool:
      CheckLength(length, 1, "boolean");
      return out.setBool(data[0] != 0);
    case oid::kInt2:
      CheckLength(length, 2, "smallint");
      // The cast to the signed type of the same width comes before the widening, so that 0xFFFF
      // reads as -1 and not as 65535.
      return out.setInt(static_cast<int16_t>(Get16(data)));
    case oid::kInt4:
      CheckLength(length, 4, "integer");
      return out.setInt(static_cast<int32_t>(Get32(data)));
    case oid::kOid:
      CheckLength(length, 4, "oid");
      // No signed cast here, unlike integer: an oid is unsigned, and those from 2147483648 up must
      // stay positive.
      return out.setInt(Get32(data));
    case oid::kInt8:
      CheckLength(length, 8, "bigint");
      return out.setInt(static_cast<int64_t>(Get64(data)));
    case oid::kFloat4: {
      CheckLength(length, 4, "real");
      float f;
      const uint32_t bits = Get32(data);
      // Copying the bits reinterprets them as a float without breaking the aliasing rules.
      std::memcpy(&f, &bits, 4);
      return SetShortestFloat(f, out);
    }
    case oid::kFloat8: {
      CheckLength(length, 8, "double precision");
      double d;
      const uint64_t bits = Get64(data);
      std::memcpy(&d, &bits, 8);
      return out.setDouble(d);
    }
    case oid::kNumeric:
      return ReadNumeric(data, length, column.scale, out);
    case oid::kDate: {
      CheckLength(length, 4, "date");
      const auto days = static_cast<int32_t>(Get32(data));
      // The server sends infinity and -infinity as the largest and the smallest 32-bit number.
      // Testing for them first gives an error that names infinity instead of a year out of range.
      if (days == std::numeric_limits<int32_t>::max() ||
          days == std::numeric_limits<int32_t>::min())
        throw ConversionError("date value infinity cannot be read");
      return out.setDate(DateOfDays(days));
    }
    case oid::kTime: {
      CheckLength(length, 8, "time");
      const auto micros = static_cast<int64_t>(Get64(data));
      // PostgreSQL accepts 24:00:00 as a time, sent as 86,400,000,000, one microsecond more than
      // the last time that is read here.
      if (micros < 0 || micros >= kMicrosPerDay)
        throw ConversionError("time value 24:00:00 cannot be read");
      return out.setTime(Time::fromMicros(micros));
    }
    case oid::kTimestamp:
    case oid::kTimestamptz: {
      CheckLength(length, 8, "timestamp");
      const auto micros = static_cast<int64_t>(Get64(data));
      // Infinity and -infinity are the two ends of the 64-bit range, as they are of the 32-bit
      // range for dates.
      if (micros == std::numeric_limits<int64_t>::max() ||
          micros == std::numeric_limits<int64_t>::min())
        throw ConversionError("timestamp value infinity cannot be read");
      // A timestamptz travels as UTC in binary form, whatever the session's time zone.
      return out.setTimestamp(TimestampOfMicros(micros));
    }
    case oid::kBytea:
      return out.setBinary(std::string_view(data, static_cast<size_t>(length)));
    case oid::kUuid: {
      CheckLength(length, 16, "uuid");
      char text[36];
      FormatUuid(reinterpret_cast<const unsigned char*>(data), text);
      return out.setText(std::string_view(text, 36));
    }
    case oid::kJsonb:
      // A version byte (1) before the text.
      if (length < 1 || data[0] != 1)
        throw ConversionError("PostgreSQL sent a jsonb of an unknown version");
      return out.setText(std::string_view(data + 1, static_cast<size_t>(length - 1)));
    default:
      // char, name, text, varchar, bpchar, json: the text itself.
      return out.setText(std::string_view(data, static_cast<size_t>(length)));
  }
}

// The bytes must already be in slot.fixed. The pointer leads into the slot itself, so the slot
// must stay where it is until the parameter has been sent. Format 1 is libpq's binary form.
void SetFixed(ParamSlot& slot, int length) {
  slot.value = slot.fixed;
  slot.length = length;
  slot.format = 1;
}

// Nothing is copied: the characters must outlive the sending of the parameter. Format 0 is libpq's
// text form, for which libpq ignores the length and reads up to a zero byte, so the text needs one
// at its end.
void SetText(ParamSlot& slot, std::string_view text) {
  slot.value = text.data();
  slot.length = static_cast<int>(text.size());
  slot.format = 0;
}

// The formatted text lies in a buffer on the caller's stack, so it is copied into the slot, which
// lasts longer. The slot's string keeps its capacity from row to row.
void SetFormatted(ParamSlot& slot, const char* text, size_t length) {
  slot.text.assign(text, length);
  SetText(slot, slot.text);
}

// Only floats and decimals are examined. Other types, text included, are tested as a zero decimal
// and so give false, as does a non-finite float; what becomes of them is left to the conversion
// that follows.
bool HasFraction(const Value& value) {
  if (value.type() == DataType::Float)
    return std::isfinite(value.rawDouble()) && value.rawDouble() != std::trunc(value.rawDouble());
  Decimal whole = value.type() == DataType::Decimal ? value.rawDecimal() : Decimal{};
  // Rescaling to 0 places succeeds only when nothing is lost: 12.00 counts as whole, 12.50 as
  // having a fraction.
  return !RescaleExact(whole, 0);
}

int64_t IntInRange(const Value& value, int64_t low, int64_t high, const char* type) {
  // A fraction would be dropped: said as such, not as a value that does not read.
  if (HasFraction(value))
    throw ConversionError("value " + value.asText() + " has a fraction, which " + type +
                          " does not keep");
  const int64_t v = value.asInt();
  // Both bounds are included: for smallint 32767 passes and 32768 throws. For bigint the bounds
  // are the whole 64-bit range, so this test cannot fail.
  if (v < low || v > high)
    throw ConversionError("value " + std::to_string(v) + " is out of range for " + type);
  return v;
}

// The server rounds a time to the digits of a second its column keeps.
void CheckSecondDigits(const Time& time, int32_t digits, const Value& value, const char* type) {
  // The smallest step, in microseconds, that a column with that many digits can hold. With 3
  // digits the step is 1000, so .123000 passes, while .123456 leaves 456 and is refused.
  static constexpr int64_t kUnit[] = {1000000, 100000, 10000, 1000, 100, 10};
  // A negative count means that no limit is known, and 6 digits keep every microsecond. Leaving
  // early for both also keeps the index inside the table.
  if (digits < 0 || digits >= 6 || time.toMicros() % kUnit[digits] == 0) return;
  throw ConversionError("value " + value.asText() + " has more digits of a second than " + type +
                        "(" + std::to_string(digits) + ") keeps");
}

void CheckChars(std::string_view text, const ParamSlot& slot) {
  if (text.size() <= static_cast<size_t>(slot.chars)) return;  // bytes >= characters
  size_t chars = 0;
  // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so counting the other
  // bytes counts characters: "été" has 5 bytes but 3 characters and fits varchar(3).
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  if (chars <= static_cast<size_t>(slot.chars)) return;
  throw ConversionError("value of " + std::to_string(chars) + " characters does not fit " +
                        (slot.type == oid::kVarchar ? "varchar(" : "char(") +
                        std::to_string(slot.chars) + ")");
}

// Any value in its text form, for the text types and every type the driver does not read
// itself (the server converts the text).
void EncodeAsText(const Value& value, ParamSlot& slot) {
  char text[kFormatBufferSize];
  switch (value.type()) {
    case DataType::Text:
    case DataType::Binary:
      // The slot points at the value's own bytes, so the value has to stay alive and unchanged
      // until the parameter is sent.
      return SetText(slot, value.bytes());
    case DataType::Boolean:
      // String literals last for the whole run, so they need no copy in the slot.
      return SetText(slot, value.rawBool() ? "true" : "false");
    case DataType::Integer:
      return SetFormatted(slot, text, FormatInteger(value.rawInt(), text));
    case DataType::Float:
      return SetFormatted(slot, text, FormatDouble(value.rawDouble(), text));
    case DataType::Decimal:
      return SetFormatted(slot, text, FormatDecimal(value.rawDecimal(), text));
    case DataType::Date:
      return SetFormatted(slot, text, FormatDate(value.rawDate(), text));
    case DataType::Time:
      return SetFormatted(slot, text, FormatTime(value.rawTime(), text));
    case DataType::Timestamp:
      return SetFormatted(slot, text, FormatTimestamp(value.rawTimestamp(), text));
    case DataType::Unknown:
      break;
  }
  // A null pointer is what marks SQL NULL. Length and format are left as they were, so callers
  // have to test the pointer before they use the length.
  slot.value = nullptr;
}

}  // namespace

// The typmod is the server's packed type modifier, -1 where the column declares none; the sizes
// that depend on it then keep their defaults.
ColumnInfo DescribeType(Oid type, int typmod) {
  ColumnInfo info;
  switch (type) {
    case oid::kBool:
      info.type = DataType::Boolean;
      info.dataSize = 1;
      break;
    case oid::kInt2:
      info.type = DataType::Integer;
      info.dataSize = 2;
      break;
    case oid::kInt4:
    case oid::kOid:
      info.type = DataType::Integer;
      info.dataSize = 4;
      break;
    case oid::kInt8:
      info.type = DataType::Integer;
      info.dataSize = 8;
      break;
    case oid::kFloat4:
    case oid::kFloat8:
      info.type = DataType::Float;
      info.dataSize = type == oid::kFloat4 ? 4 : 8;
      break;
    case oid::kNumeric:
      info.type = DataType::Decimal;
      info.dataSize = 16;
      // The server packs precision * 65536 + scale and adds 4. For numeric(10,2) the typmod is
      // 655366; less 4, its upper half is 10 and its lower half 2. The scale is kept in info.size.
      if (typmod >= 4) {
        info.precision = ((typmod - 4) >> 16) & 0xffff;
        info.size = (typmod - 4) & 0xffff;
      }
      break;
    case oid::kDate:
      info.type = DataType::Date;
      info.dataSize = 4;
      break;
    case oid::kTime:
      info.type = DataType::Time;
      info.dataSize = 8;
      break;
    case oid::kTimestamp:
    case oid::kTimestamptz:
      info.type = DataType::Timestamp;
      info.dataSize = 8;
      break;
    case oid::kBytea:
      info.type = DataType::Binary;
      break;
    case oid::kUuid:
      info.type = DataType::Text;
      // 32 hex digits and 4 hyphens, the text that FormatUuid writes.
      info.size = 36;
      info.dataSize = 36;
      break;
    case oid::kBpchar:
    case oid::kVarchar:
      info.type = DataType::Text;
      // The typmod is the declared length plus 4: varchar(20) arrives as 24 and gives a size of 20
      // characters and 80 bytes.
      if (typmod >= 4) {
        info.size = typmod - 4;
        info.dataSize = 4 * info.size;  // UTF-8 bytes at most
      }
      break;
    case oid::kChar:
      info.type = DataType::Text;
      info.size = 1;
      info.dataSize = 1;
      break;
    default:
      // text, json, jsonb, name and every type the driver does not know: text.
      info.type = DataType::Text;
      break;
  }
  return info;
}

// A type may be listed only if ReadBinary understands its wire form. The default case there takes
// the bytes as text, which is right for text, name or json but would make nonsense of a type with
// a binary layout of its own.
bool ReadsBinary(Oid type) {
  switch (type) {
    case oid::kBool:
    case oid::kBytea:
    case oid::kChar:
    case oid::kName:
    case oid::kInt8:
    case oid::kInt2:
    case oid::kInt4:
    case oid::kText:
    case oid::kOid:
    case oid::kJson:
    case oid::kFloat4:
    case oid::kFloat8:
    case oid::kBpchar:
    case oid::kVarchar:
    case oid::kDate:
    case oid::kTime:
    case oid::kTimestamp:
    case oid::kTimestamptz:
    case oid::kNumeric:
    case oid::kUuid:
    case oid::kJsonb:
      return true;
    default:
      return false;
  }
}

// The flag must match the format the server used for this field. NULL has to be handled before the
// call: there is no case for it here, and a negative length would turn into a huge size.
void ReadField(const ColumnReader& column, bool binary, const char* data, int length, Value& out) {
  if (binary)
    ReadBinary(column, data, length, out);
  else
    ReadText(column, std::string_view(data, static_cast<size_t>(length)), out);
}

// The slot's type and column limits must be set before the call. Afterwards the slot may point
// into the value or into itself, so both must stay in place until the parameter has been sent. If
// a conversion throws, the slot may still hold the previous row's pointer and must not be sent.
void EncodeParam(const Value& value, ParamSlot& slot) {
  if (value.isNull()) {
    slot.value = nullptr;
    slot.length = 0;
    slot.format = 0;
    return;
  }
  char text[kFormatBufferSize];
  switch (slot.type) {
    case oid::kBool:
      slot.fixed[0] = value.asBool() ? 1 : 0;
      return SetFixed(slot, 1);
    case oid::kInt2:
      // The cast to unsigned keeps the two's-complement bits: -2 is sent as 0xFFFE.
      Put16(static_cast<uint16_t>(IntInRange(value, INT16_MIN, INT16_MAX, "smallint")), slot.fixed);
      return SetFixed(slot, 2);
    case oid::kInt4:
      Put32(static_cast<uint32_t>(IntInRange(value, INT32_MIN, INT32_MAX, "integer")), slot.fixed);
      return SetFixed(slot, 4);
    case oid::kOid:
      Put32(static_cast<uint32_t>(IntInRange(value, 0, UINT32_MAX, "oid")), slot.fixed);
      return SetFixed(slot, 4);
    case oid::kInt8:
      // As the bounds cover every 64-bit number, the fraction check is the part of IntInRange that
      // matters here.
      Put64(static_cast<uint64_t>(IntInRange(value, INT64_MIN, INT64_MAX, "bigint")), slot.fixed);
      return SetFixed(slot, 8);
    case oid::kFloat4: {
      const float f = ExactFloatOf(value, "real");
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      Put32(bits, slot.fixed);
      return SetFixed(slot, 4);
    }
    case oid::kFloat8: {
      const double d = ExactDoubleOf(value, "double precision");
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      Put64(bits, slot.fixed);
      return SetFixed(slot, 8);
    }
    case oid::kNumeric: {
      // The exact digits as text. A double stands for its shortest digits, which go as
      // they are where the column keeps them all.
      if (value.type() == DataType::Float) {
        const double d = value.rawDouble();
        if (!std::isfinite(d))
          throw ConversionError("a non-finite float cannot be stored as a numeric");
        // With no scale known, the digits skip Decimal and its 38-digit limit, so a double such as
        // 1e300 can still be sent.
        if (slot.scale < 0) return SetFormatted(slot, text, FormatDouble(d, text));
      }
      // With no scale to check against, text goes out unparsed and the server decides whether it
      // is a number.
      if (slot.scale < 0 && value.type() == DataType::Text) return SetText(slot, value.bytes());
      Decimal d;
      if (value.type() == DataType::Float) {
        // A double whose digits do not fit a Decimal gives no result, which is raised as this
        // row's failure.
        const std::optional<Decimal> digits = ExactDecimalOfDouble(value.rawDouble(), -1);
        if (!digits) throw ConversionError("value " + value.asText() + " has more than 38 digits");
        d = *digits;
      } else {
        // Text is parsed here only when the column's scale is known, since its places then have to
        // be compared with that scale.
        d = value.type() == DataType::Text ? Decimal::parse(value.bytes()) : value.asDecimal();
      }
      // Places beyond the column's scale would be rounded away by the server unseen.
      if (slot.scale >= 0) d = d.rescaled(slot.scale);
      return SetFormatted(slot, text, FormatDecimal(d, text));
    }
    case oid::kDate:
      // Dates before 2000 are negative: 1999-12-31 is -1, sent as 0xFFFFFFFF. Going through
      // int32_t first makes the narrowing to the wire's signed width explicit.
      Put32(static_cast<uint32_t>(static_cast<int32_t>(value.asDate().toDays() - kEpochDays)),
            slot.fixed);
      return SetFixed(slot, 4);
    case oid::kTime: {
      const Time time = value.asTime();
      CheckSecondDigits(time, slot.secondDigits, value, "time");
      Put64(static_cast<uint64_t>(time.toMicros()), slot.fixed);
      return SetFixed(slot, 8);
    }
    case oid::kTimestamp:
    case oid::kTimestamptz: {
      // A timestamptz is taken as UTC: binary timestamps are UTC whatever the time zone.
      const Timestamp ts = value.asTimestamp();
      CheckSecondDigits(ts.time, slot.secondDigits, value,
                        slot.type == oid::kTimestamp ? "timestamp" : "timestamptz");
      Put64(static_cast<uint64_t>(MicrosOf(ts)), slot.fixed);
      return SetFixed(slot, 8);
    }
    case oid::kVarchar:
    case oid::kBpchar:
      EncodeAsText(value, slot);
      // The server cuts blanks beyond the length without a word.
      if (slot.chars >= 0 && slot.value != nullptr)
        CheckChars(std::string_view(slot.value, static_cast<size_t>(slot.length)), slot);
      return;
    case oid::kBytea:
      if (value.type() == DataType::Text || value.type() == DataType::Binary) {
        // Sent in binary format, so the server stores the bytes as they are: text that begins with
        // a backslash and an x is not decoded as hex.
        slot.value = value.bytes().data();
        slot.length = static_cast<int>(value.bytes().size());
        slot.format = 1;
        return;
      }
      EncodeAsText(value, slot);
      // This has to follow EncodeAsText, which sets format 0. The integer 12 is thus stored as two
      // bytes, the characters 1 and 2.
      slot.format = 1;  // its text's bytes
      return;
    case oid::kUuid:
      // Sixteen raw bytes are written out as the usual hyphenated text. Any other value goes as
      // its own text, for the server to parse.
      if (value.type() == DataType::Binary && value.bytes().size() == 16) {
        FormatUuid(reinterpret_cast<const unsigned char*>(value.bytes().data()), text);
        return SetFormatted(slot, text, 36);
      }
      return EncodeAsText(value, slot);
    default:
      return EncodeAsText(value, slot);
  }
}

// Must name the same types as SetColumnLimits: a type handled there but missing here would be
// reported as having no limits.
bool HasColumnLimits(Oid type) {
  switch (type) {
    case oid::kNumeric:
    case oid::kVarchar:
    case oid::kBpchar:
    case oid::kTime:
    case oid::kTimestamp:
    case oid::kTimestamptz:
      return true;
    default:
      return false;
  }
}

void SetColumnLimits(ParamSlot& slot, Oid type, int typmod) {
  // A negative typmod means that the column declares no limit; the slot's fields then keep the
  // values they had.
  if (typmod < 0) return;
  switch (type) {
    case oid::kNumeric:
      if (typmod < 4) return;
      // Unpacked as in DescribeType. EncodeParam later rescales to this scale.
      slot.scale = (typmod - 4) & 0xffff;
      slot.precision = ((typmod - 4) >> 16) & 0xffff;
      return;
    case oid::kVarchar:
    case oid::kBpchar:
      if (typmod >= 4) slot.chars = typmod - 4;
      return;
    case oid::kTime:
    case oid::kTimestamp:
    case oid::kTimestamptz:
      // For these types the typmod is the number of digits itself, without the 4 that is added for
      // numeric and the character types. Zero is therefore a real limit: timestamp(0) keeps whole
      // seconds only.
      slot.secondDigits = typmod;
      return;
    default:
      return;
  }
}

// Reads 16 bytes and writes exactly 36 characters with no zero byte at the end, so callers have to
// provide the room and pass the length on themselves.
void FormatUuid(const unsigned char* bytes, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t n = 0;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out[n++] = '-';
    // The high half of the byte comes first: 0xAF is written as "af".
    out[n++] = kHex[bytes[i] >> 4];
    out[n++] = kHex[bytes[i] & 15];
  }
}

}  // namespace tarlic::driver::postgres
