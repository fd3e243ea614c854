/*
 * Turns values into byte strings that can be compared without knowing their types.
 * AppendComparable writes one tag byte, then the value converted to the requested type in a form
 * where equal values give equal bytes. Each form has a fixed length or its own terminator, so
 * several values can follow one another in the same string.
 */
#include "move/ComparableValue.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "dataset/Errors.h"

namespace tarlic {

namespace {

// The tag sorts nulls first and unconverted values last, and keeps a null (00) distinct from an
// empty text (01 00 00).
constexpr char kNull = 0;
constexpr char kConverted = 1;
constexpr char kUnconverted = 2;

// The highest byte goes first, so comparing bytes from the left orders like the unsigned numbers.
void AppendBigEndian(uint64_t bits, std::string& out) {
  char bytes[8];
  for (int i = 7; i >= 0; --i, bits >>= 8) bytes[i] = static_cast<char>(bits & 0xFF);
  out.append(bytes, sizeof bytes);
}

// Signed numbers order as unsigned ones once the sign bit is flipped.
void AppendSigned(int64_t v, std::string& out) {
  AppendBigEndian(static_cast<uint64_t>(v) ^ (uint64_t{1} << 63), out);
}

void AppendDouble(double d, std::string& out) {
  if (d == 0) d = 0;  // -0.0 is the same number
  if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
  uint64_t bits = std::bit_cast<uint64_t>(d);
  // Inverting all bits of a negative makes larger magnitudes sort lower; flipping only the sign
  // bit puts the rest above them.
  bits = (bits >> 63) ? ~bits : bits ^ (uint64_t{1} << 63);
  AppendBigEndian(bits, out);
}

// Bytes end with 00 00; a 00 inside them becomes 00 01, so no text is cut short by another
// and texts keep their byte order.
void AppendBytes(std::string_view bytes, std::string& out) {
  // For example, 61 00 62 becomes 61 00 01 62 00 00.
  for (size_t zero; (zero = bytes.find('\0')) != std::string_view::npos;
       bytes.remove_prefix(zero + 1)) {
    out.append(bytes.data(), zero + 1);
    out += '\x01';
  }
  out.append(bytes);
  out.append(2, '\0');
}

// The decimal with its trailing zeros dropped: one form for every scale of one number.
void AppendDecimal(Decimal d, std::string& out) {
  // 1.50 (150, scale 2) and 1.5 both end as 15, scale 1.
  while (d.scale > 0 && d.unscaled % 10 == 0) {
    d.unscaled /= 10;
    --d.scale;
  }
  const auto bits =
      static_cast<unsigned __int128>(d.unscaled) ^ (static_cast<unsigned __int128>(1) << 127);
  AppendBigEndian(static_cast<uint64_t>(bits >> 64), out);
  AppendBigEndian(static_cast<uint64_t>(bits), out);
  out += static_cast<char>(d.scale);
}

int64_t MicrosOf(const Timestamp& ts) {
  return ts.date.toDays() * int64_t{86'400'000'000} + ts.time.toMicros();
}

}  // namespace

// False means the value did not convert to `type`; `out` still receives its text under a separate
// tag.
bool AppendComparable(const Value& value, DataType type, std::string& out) {
  if (value.isNull()) {
    out += kNull;
    return true;
  }
  const size_t start = out.size();
  out += kConverted;
  try {
    switch (type) {
      case DataType::Boolean:
        out += value.asBool() ? '\x01' : '\0';
        break;
      case DataType::Integer:
        AppendSigned(value.asInt(), out);
        break;
      case DataType::Float:
        AppendDouble(value.asDouble(), out);
        break;
      case DataType::Decimal:
        AppendDecimal(value.asDecimal(), out);
        break;
      case DataType::Date:
        AppendSigned(value.asDate().toDays(), out);
        break;
      case DataType::Time:
        AppendSigned(value.asTime().toMicros(), out);
        break;
      case DataType::Timestamp:
        AppendSigned(MicrosOf(value.asTimestamp()), out);
        break;
      case DataType::Binary:
        if (value.type() == DataType::Binary || value.type() == DataType::Text)
          AppendBytes(value.bytes(), out);
        else
          AppendBytes(value.asText(), out);
        break;
      case DataType::Text:
      case DataType::Unknown:
        if (value.type() == DataType::Text)
          AppendBytes(value.bytes(), out);
        else
          AppendBytes(value.asText(), out);
        break;
    }
  } catch (const ConversionError&) {
    // Drops the kConverted tag and anything written after it, leaving earlier values in `out`
    // intact.
    out.resize(start);
    out += kUnconverted;
    AppendBytes(value.asText(), out);
    return false;
  }
  return true;
}

}  // namespace tarlic
