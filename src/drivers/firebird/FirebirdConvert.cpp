/*
 * Moves single values between XSQLDA data areas and Values, choosing the conversion by the slot's
 * kind in both directions. ReadValue turns a fetched variable into a Value, and BindValue checks
 * and converts a Value before writing it into a placeholder. Numbers bound to integer columns meet
 * in ScaledInteger, which works on exact integers scaled by a power of ten. Text goes through the
 * slot's codec when it has one, and blob content travels separately under an id. Both directions
 * share the scratch buffer in BlobContext, so what it holds lasts only until the next conversion.
 * Conversion failures are raised again with the column or parameter position in front.
 */
#include "drivers/firebird/FirebirdConvert.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "dataset/DoubleDigits.h"
#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdBlob.h"

namespace tarlic::driver::firebird {

namespace {

// The index is the exponent, from 10^0 to 10^18, the largest power of ten an int64_t holds.
// ScaledInteger indexes it directly with the slot's scale, so that scale must lie in 0..18.
constexpr int64_t kPow10[] = {1,
                              10,
                              100,
                              1000,
                              10000,
                              100000,
                              1000000,
                              10000000,
                              100000000,
                              1000000000,
                              10000000000,
                              100000000000,
                              1000000000000,
                              10000000000000,
                              100000000000000,
                              1000000000000000,
                              10000000000000000,
                              100000000000000000,
                              1000000000000000000};

// Copying through memcpy works at any alignment, so callers may pass a raw char pointer into the
// data area without a cast that assumes an aligned T.
template <typename T>
T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Scale 0 yields an integer; otherwise the stored integer keeps its digits and the scale travels
// beside it: 12345 with scale 2 becomes the decimal 123.45, with no floating point involved.
void SetScaled(Value& out, int64_t unscaled, int scale) {
  if (scale == 0)
    out.setInt(unscaled);
  else
    out.setDecimal(Decimal{unscaled, scale});
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so C3 A9 counts as one character.
// It does not validate the text.
size_t CountUtf8Chars(std::string_view bytes) {
  size_t chars = 0;
  for (unsigned char c : bytes) chars += (c & 0xC0) != 0x80;
  return chars;
}

// The first `n` characters: the server pads a multi-byte CHAR(n) to n * (bytes per
// character) bytes, which is more blanks than the n characters the column holds.
std::string_view FirstUtf8Chars(std::string_view bytes, size_t n) {
  // The cut falls where character n + 1 starts, so a character is never split. With n = 1 and the
  // bytes C3 A9 20, the lead byte counts one, A9 is skipped, and 20 ends the result at two bytes.
  // Text of n characters or fewer comes back whole.
  size_t chars = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      if (chars == n) return bytes.substr(0, i);
      ++chars;
    }
  }
  return bytes;
}

Date DateFromIsc(ISC_DATE days) {
  return Date::fromDays(int64_t{days} - kIscDateShift);
}
// One unit is 100 microseconds. Widening comes before the multiplication because an hour, 36000000
// units, is already 3600000000 microseconds and later times outgrow 32 bits.
Time TimeFromIsc(ISC_TIME units) {
  return Time::fromMicros(int64_t{units} * 100);
}

// Inverse of DateFromIsc: 1970-01-01 is day 0 here and 40587 for the server. The year is checked
// first, which also keeps the sum well inside ISC_DATE.
ISC_DATE DateToIsc(const Date& date) {
  if (date.year < 1 || date.year > 9999)
    throw ConversionError("date " + date.toString() + " is outside 0001-01-01..9999-12-31");
  return static_cast<ISC_DATE>(date.toDays() + kIscDateShift);
}

// `value` is the time's own value (a time or a timestamp), for the message.
ISC_TIME TimeToIsc(const Time& time, const Value& value) {
  // The server keeps 1/10000 s: finer digits would be cut without a word.
  if (time.toMicros() % 100 != 0)
    throw ConversionError("value " + value.asText() +
                          " has more digits of a second than the 4 the server keeps");
  return static_cast<ISC_TIME>(time.toMicros() / 100);
}

[[noreturn]] void DoesNotFit(const Value& value) {
  throw ConversionError("value " + value.asText() + " does not fit");
}

// A double stands for its shortest digits; a column of fewer places would round them.
Decimal DigitsOfDouble(const Value& value, int scale) {
  // A fraction bound for an integer column gets its own message. Otherwise the column's scale is
  // tried first; only if that fails are the digits taken without it, so that rescaled can raise
  // the error about places.
  const double d = value.rawDouble();
  if (scale == 0 && std::isfinite(d) && d != std::trunc(d))
    throw ConversionError("value " + value.asText() +
                          " has a fraction, which an integer column does not keep");
  if (const std::optional<Decimal> exact = ExactDecimalOfDouble(d, scale)) return *exact;
  const std::optional<Decimal> digits = ExactDecimalOfDouble(d, -1);
  if (!digits) throw ConversionError("value " + value.asText() + " is not a number of 38 digits");
  return digits->rescaled(scale);  // raises, naming the places
}

// The value as an integer scaled by 10^scale, exact for every value: one with more places
// than the scale raises.
int64_t ScaledInteger(const Value& value, int scale) {
  // The product is formed in 128 bits: any int64_t times 10^18 stays below 10^37, so it cannot
  // overflow before the range check. The integer 5 at scale 2 becomes 500.
  __int128 unscaled = 0;
  switch (value.type()) {
    case DataType::Integer:
      unscaled = static_cast<__int128>(value.rawInt()) * kPow10[scale];
      break;
    case DataType::Boolean:
      unscaled = value.rawBool() ? kPow10[scale] : 0;
      break;
    case DataType::Float:
      unscaled = DigitsOfDouble(value, scale).unscaled;
      break;
    case DataType::Decimal:
      unscaled = value.rawDecimal().rescaled(scale).unscaled;
      break;
    case DataType::Text:
      // Text is parsed straight into a decimal, never by way of a double, so its digits arrive
      // unchanged.
      unscaled = Decimal::parse(value.bytes()).rescaled(scale).unscaled;
      break;
    default:
      unscaled = value.asDecimal().rescaled(scale).unscaled;
      break;
  }
  // This must precede the narrowing cast. The integer 10^17 at scale 2 gives 10^19, beyond the
  // int64_t maximum of about 9.22 * 10^18, and is refused here.
  if (unscaled > INT64_MAX || unscaled < INT64_MIN) DoesNotFit(value);
  return static_cast<int64_t>(unscaled);
}

// Text of the slot's character set into UTF-8, naming the column when it is not text of
// that set.
void ToUtf8(TextCodec& codec, std::string_view bytes, const XSQLVAR& var, int position,
            std::string& out) {
  // The codec knows nothing of columns, so the position and alias are added here. The alias is
  // built from its stored length, not from a terminator.
  try {
    codec.toUtf8(bytes, out);
  } catch (const ConversionError& e) {
    throw ConversionError("Column " + std::to_string(position) + " (" +
                          std::string(var.aliasname, static_cast<size_t>(var.aliasname_length)) +
                          "): " + e.what());
  }
}

// Second range check, for types narrower than int64_t, applied to the scaled number: 400.00 at
// scale 2 is 40000, which a 16-bit column (at most 32767) refuses.
template <typename T>
void StoreInteger(char* p, const Value& value, int64_t v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) DoesNotFit(value);
  Store(p, static_cast<T>(v));
}

}  // namespace

void ReadValue(const XSQLVAR& var, const SqlSlot& slot, int position, const BlobContext& blobs,
               Value& out) {
  // A negative indicator means NULL; the data area is then not read at all.
  if (*var.sqlind < 0) {
    out.clear();
    return;
  }
  const char* p = var.sqldata;
  switch (slot.kind) {
    case SqlKind::Text:
    case SqlKind::Varying: {
      std::string_view bytes;
      if (slot.kind == SqlKind::Varying) {
        // A varying value starts with a two-byte length, followed by that many bytes; sqllen is
        // only the capacity.
        bytes = std::string_view(p + sizeof(short), static_cast<size_t>(Load<short>(p)));
      } else {
        bytes = std::string_view(p, static_cast<size_t>(var.sqllen));
        // With 4 bytes per character, a CHAR(10) has sqllen 40, so the first 10 characters are
        // kept.
        if (slot.utf8) bytes = FirstUtf8Chars(bytes, var.sqllen / slot.bytesPerChar);
      }
      if (slot.binary) {
        out.setBinary(bytes);
      } else if (slot.codec == nullptr) {
        out.setText(bytes);
      } else {
        // Conversion comes before the trimming below because FirstUtf8Chars recognises characters
        // by their UTF-8 lead bytes, which bytes of another set do not have.
        ToUtf8(*slot.codec, bytes, var, position, out.buffer());
        // A multi-byte CHAR(n) comes padded to n times the longest character.
        if (slot.kind == SqlKind::Text && slot.bytesPerChar > 1)
          out.buffer().resize(FirstUtf8Chars(out.buffer(), var.sqllen / slot.bytesPerChar).size());
        out.markText();
      }
      return;
    }
    case SqlKind::Short:
      return SetScaled(out, Load<int16_t>(p), slot.scale);
    case SqlKind::Long:
      return SetScaled(out, Load<int32_t>(p), slot.scale);
    case SqlKind::Int64:
      return SetScaled(out, Load<int64_t>(p), slot.scale);
    case SqlKind::Float:
      return out.setDouble(Load<float>(p));
    case SqlKind::Double:
      return out.setDouble(Load<double>(p));
    case SqlKind::Boolean:
      return out.setBool(*p != 0);
    case SqlKind::Date:
      return out.setDate(DateFromIsc(Load<ISC_DATE>(p)));
    case SqlKind::Time:
      return out.setTime(TimeFromIsc(Load<ISC_TIME>(p)));
    case SqlKind::Timestamp: {
      const auto ts = Load<ISC_TIMESTAMP>(p);
      return out.setTimestamp(
          Timestamp{DateFromIsc(ts.timestamp_date), TimeFromIsc(ts.timestamp_time)});
    }
    case SqlKind::Blob:
      // Without a codec the content is read directly into the Value's buffer. With one, the raw
      // bytes need a separate place while the UTF-8 is produced, so scratch must be set.
      if (slot.codec == nullptr) {
        ReadBlob(blobs.db, blobs.tr, Load<ISC_QUAD>(p), out.buffer());
      } else {
        ReadBlob(blobs.db, blobs.tr, Load<ISC_QUAD>(p), *blobs.scratch);
        ToUtf8(*slot.codec, *blobs.scratch, var, position, out.buffer());
      }
      if (slot.binary)
        out.markBinary();
      else
        out.markText();
      return;
    case SqlKind::Null:
      return out.clear();
    // The other cases return, so breaking out of the switch leads to the error below.
    case SqlKind::Unsupported:
      break;
  }
  throw Error("Column " + std::to_string(position) + " (" +
              std::string(var.aliasname, static_cast<size_t>(var.aliasname_length)) +
              "): " + SlotTypeName(slot) + " is not supported");
}

// NULL sets only the indicator. Otherwise each case converts and checks first and writes to the
// data area last; a ConversionError from any of them is caught at the end and raised again with
// the parameter's position and type.
void BindValue(const Value& value, const SqlSlot& slot, int position, const BlobContext& blobs,
               XSQLVAR& var) {
  if (value.isNull()) {
    *var.sqlind = -1;
    return;
  }
  *var.sqlind = 0;
  char* p = var.sqldata;
  try {
    switch (slot.kind) {
      case SqlKind::Text:  // placeholders are laid out as VARCHAR; kept for completeness
      case SqlKind::Varying: {
        // Declared outside the branch because source, and possibly bytes, point into it until the
        // final memcpy.
        std::string text;
        std::string_view source;  // UTF-8 unless the value is binary
        if (value.type() == DataType::Text || value.type() == DataType::Binary) {
          source = value.bytes();
        } else {
          text = value.asText();
          source = text;
        }
        std::string_view bytes = source;
        const bool convert = slot.codec != nullptr && value.type() != DataType::Binary;
        if (convert) {
          slot.codec->fromUtf8(source, *blobs.scratch);
          bytes = *blobs.scratch;
        }
        // Measured after conversion, since sqllen counts bytes of the slot's own character set.
        // This check also keeps the memcpy below within the data area.
        if (bytes.size() > static_cast<size_t>(var.sqllen))
          throw ConversionError("value of " + std::to_string(bytes.size()) +
                                " bytes does not fit " + std::to_string(var.sqllen) + " bytes");
        // The byte limit alone is too loose for multi-byte sets: with 4 bytes per character, a
        // VARCHAR(10) has room for 40 bytes, so 20 ASCII letters pass above and are refused here.
        // Characters are counted in the UTF-8 source, not in the converted bytes.
        if ((slot.utf8 || convert) && slot.bytesPerChar > 1) {
          const size_t chars = CountUtf8Chars(source);
          const size_t room = static_cast<size_t>(var.sqllen / slot.bytesPerChar);
          if (chars > room)
            throw ConversionError("value of " + std::to_string(chars) +
                                  " characters does not fit " + std::to_string(room) +
                                  " characters");
        }
        Store(p, static_cast<short>(bytes.size()));
        std::memcpy(p + sizeof(short), bytes.data(), bytes.size());
        return;
      }
      case SqlKind::Short:
        return StoreInteger<int16_t>(p, value, ScaledInteger(value, slot.scale));
      case SqlKind::Long:
        return StoreInteger<int32_t>(p, value, ScaledInteger(value, slot.scale));
      case SqlKind::Int64:
        // ScaledInteger has already guaranteed the 64-bit range, so no narrower check is needed.
        return Store(p, ScaledInteger(value, slot.scale));
      case SqlKind::Float:
        return Store(p, ExactFloatOf(value, "FLOAT"));
      case SqlKind::Double:
        return Store(p, ExactDoubleOf(value, "DOUBLE PRECISION"));
      case SqlKind::Boolean:
        return Store(p, static_cast<FB_BOOLEAN>(value.asBool() ? FB_TRUE : FB_FALSE));
      case SqlKind::Date:
        return Store(p, DateToIsc(value.asDate()));
      case SqlKind::Time:
        return Store(p, TimeToIsc(value.asTime(), value));
      case SqlKind::Timestamp: {
        const Timestamp ts = value.asTimestamp();
        ISC_TIMESTAMP isc;
        isc.timestamp_date = DateToIsc(ts.date);
        // The whole timestamp is passed along so that an error about too fine a fraction shows the
        // full value, not just its time part.
        isc.timestamp_time = TimeToIsc(ts.time, value);
        return Store(p, isc);
      }
      case SqlKind::Blob: {
        std::string text;
        std::string_view bytes;
        if (value.type() == DataType::Text || value.type() == DataType::Binary) {
          bytes = value.bytes();
        } else {
          text = value.asText();
          bytes = text;
        }
        // The placeholder receives only the blob id; the content is written now, in the context's
        // transaction, so binding a value again creates another blob. Binary values skip the
        // codec, as their bytes are not text.
        if (slot.codec != nullptr && value.type() != DataType::Binary)
          return Store(p, WriteTextBlob(blobs.db, blobs.tr, bytes, *slot.codec, *blobs.scratch));
        const bool cutAtChars = blobs.utf8 && value.type() == DataType::Text;
        return Store(p, WriteBlob(blobs.db, blobs.tr, bytes, cutAtChars));
      }
      case SqlKind::Null:
        return;
      case SqlKind::Unsupported:
        throw ConversionError("the type is not supported");
    }
  } catch (const ConversionError& e) {
    throw ConversionError("Parameter " + std::to_string(position) + " (" + SlotTypeName(slot) +
                          "): " + e.what());
  }
}

}  // namespace tarlic::driver::firebird
