/*
 * Translates between MySQL's column and parameter types and the program's Value. DescribeField()
 * and PrepareColumn() both work from the same MYSQL_FIELD: the first gives the column's public
 * description, the second picks the slot kind and the buffer the client library writes to. After
 * each fetch, ReadColumn() turns the slot's content into a Value according to that kind.
 * EncodeParam() goes the other way, pointing a binding at a value or at its converted form.
 * Bindings hold addresses inside their slots, so a slot must stay where it is while its binding is
 * in use.
 */
#include "drivers/mysql/MysqlTypes.h"

#include <mariadb_ctype.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/Errors.h"

namespace tarlic::driver::mysql {
namespace {

// The character set number of binary data. The protocol gives BLOB and TEXT the same type codes,
// so this number is what tells bytes from text.
constexpr unsigned kBinaryCharset = 63;
// The first buffer of a text or byte column; a longer value grows it once.
constexpr unsigned long kFirstBuffer = 256;

bool IsBinary(const MYSQL_FIELD& field) {
  return field.charsetnr == kBinaryCharset;
}

bool IsBlob(enum_field_types type) {
  return type == MYSQL_TYPE_TINY_BLOB || type == MYSQL_TYPE_BLOB ||
         type == MYSQL_TYPE_MEDIUM_BLOB || type == MYSQL_TYPE_LONG_BLOB;
}

// TINYINT(1): MySQL's BOOLEAN.
bool IsFlag(const MYSQL_FIELD& field) {
  return field.type == MYSQL_TYPE_TINY && field.length == 1;
}

// MySQL reports the length in bytes, so it is divided by the widest character of the set: a
// VARCHAR(50) in utf8mb4 reports 200, and 200 / 4 gives 50. A character set the client does not
// know counts as one byte per character, and the result is capped to fit an int32_t.
int32_t Characters(const MYSQL_FIELD& field) {
  unsigned perChar = 1;
  if (!IsBinary(field))
    if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(field.charsetnr))
      perChar = std::max(1u, cs->char_maxlen);
  const unsigned long characters = field.length / perChar;
  return static_cast<int32_t>(std::min<unsigned long>(characters, 0x7fffffff));
}

// The digits of DECIMAL(p,s): its display length less the point and the sign.
int32_t DecimalPrecision(const MYSQL_FIELD& field) {
  // A signed DECIMAL(10,2) reports length 12: one off for the point and one for the sign leaves
  // 10. A signed DECIMAL(5,0) has no point, so its 6 becomes 5.
  long digits = static_cast<long>(field.length);
  if (field.decimals > 0) --digits;
  if ((field.flags & UNSIGNED_FLAG) == 0) --digits;
  return static_cast<int32_t>(std::max(1L, digits));
}

std::string DateText(const MYSQL_TIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.year, t.month, t.day);
  return text;
}

std::string TimeText(const MYSQL_TIME& t) {
  char text[64];
  // Whole days are folded into the hours, as MySQL writes durations: 1 day and 10 hours prints as
  // 34:00:00.
  std::snprintf(text, sizeof text, "%s%02u:%02u:%02u", t.neg ? "-" : "", t.day * 24 + t.hour,
                t.minute, t.second);
  std::string out = text;
  if (t.second_part != 0) {
    std::snprintf(text, sizeof text, ".%06lu", t.second_part);
    out += text;
  }
  return out;
}

// MySQL keeps dates that are none: the zero date and dates with a zero month or day
// (0000-00-00, 2024-00-00) where its mode allows them. There is no such date to move:
// the row fails, naming the value, rather than becoming another date or a null.
Date CheckedDate(const MYSQL_TIME& t, const char* kind) {
  if (t.year == 0 && t.month == 0 && t.day == 0)
    throw ConversionError(std::string("the zero ") + kind + " " + DateText(t) +
                          (std::strcmp(kind, "date") == 0 ? "" : " 00:00:00") +
                          " is no real date and cannot be moved");
  // The month is tested before DaysInMonth() is called, so that function gets a month from 1 to
  // 12. 2023-02-29 fails on its day, 29 being more than 28, and 2024-00-00 fails on its month.
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      static_cast<int>(t.day) >
          DaysInMonth(static_cast<int32_t>(t.year), static_cast<int>(t.month)))
    throw ConversionError(std::string(kind) + " " + DateText(t) +
                          " is no real date and cannot be moved");
  Date date;
  date.year = static_cast<int32_t>(t.year);
  date.month = static_cast<uint8_t>(t.month);
  date.day = static_cast<uint8_t>(t.day);
  return date;
}

Time CheckedTime(const MYSQL_TIME& t) {
  // MySQL's TIME also holds negative values and values of a day or more. 24:00:00 is refused
  // whether it arrives as one day or as hour 24; 23:59:59 passes.
  if (t.neg || t.day != 0 || t.hour > 23)
    throw ConversionError("TIME value " + TimeText(t) +
                          " is a duration, not a time of day, and cannot be moved");
  Time time;
  time.hour = static_cast<uint8_t>(t.hour);
  time.minute = static_cast<uint8_t>(t.minute);
  time.second = static_cast<uint8_t>(t.second);
  time.microsecond = static_cast<uint32_t>(t.second_part);
  return time;
}

}  // namespace

// Sizes are in bytes in dataSize, while the meaning of size depends on the type: characters for
// text, the scale for decimals.
ColumnInfo DescribeField(const MYSQL_FIELD& field) {
  ColumnInfo info;
  info.name = field.name ? field.name : "";
  info.nullable = (field.flags & NOT_NULL_FLAG) == 0;
  // A computed column, such as COUNT(*), comes from no table, so there is nothing to write it back
  // to.
  info.readOnly = field.org_table == nullptr || *field.org_table == '\0';
  switch (field.type) {
    case MYSQL_TYPE_TINY:
      // Only the description is settled here; a TINYINT(1) holding 5 is still read as the integer
      // 5 by ReadColumn().
      info.type = IsFlag(field) ? DataType::Boolean : DataType::Integer;
      info.dataSize = 1;
      break;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      info.type = DataType::Integer;
      info.dataSize = 2;
      break;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
      info.type = DataType::Integer;
      // An unsigned INT reaches 4294967295, beyond a signed 4-byte integer, so it is described as
      // 8 bytes.
      info.dataSize = (field.flags & UNSIGNED_FLAG) ? 8 : 4;
      break;
    case MYSQL_TYPE_LONGLONG:
      info.type = DataType::Integer;
      info.dataSize = 8;
      break;
    case MYSQL_TYPE_BIT:
      info.type = field.length == 1 ? DataType::Boolean : DataType::Integer;
      info.dataSize = 8;
      break;
    case MYSQL_TYPE_FLOAT:
      info.type = DataType::Float;
      info.dataSize = 4;
      break;
    case MYSQL_TYPE_DOUBLE:
      info.type = DataType::Float;
      info.dataSize = 8;
      break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      info.type = DataType::Decimal;
      info.size = static_cast<int32_t>(field.decimals);
      info.precision = DecimalPrecision(field);
      info.dataSize = 16;
      break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      info.type = DataType::Date;
      info.dataSize = 4;
      break;
    case MYSQL_TYPE_TIME:
      info.type = DataType::Time;
      info.dataSize = 8;
      break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      info.type = DataType::Timestamp;
      info.dataSize = 8;
      break;
    case MYSQL_TYPE_GEOMETRY:
      info.type = DataType::Binary;
      break;
    default:  // the string, blob, enum, set and JSON types
      info.type = IsBinary(field) ? DataType::Binary : DataType::Text;
      info.size = Characters(field);
      // Bytes, not characters: the VARCHAR(50) in utf8mb4 has size 50 and dataSize 200. Blob and
      // long text types get 0 for both, the size being reset on the next line.
      info.dataSize = IsBlob(field.type) ? 0 : static_cast<int32_t>(field.length);
      if (IsBlob(field.type)) info.size = 0;
      break;
  }
  return info;
}

// Chooses how a column arrives: numbers and times go into the fixed union, while text, bytes,
// decimals and bits go into slot.bytes, which readRow() can grow.
void PrepareColumn(const MYSQL_FIELD& field, ColumnSlot& slot, MYSQL_BIND& bind) {
  std::memset(&bind, 0, sizeof bind);
  slot.name = field.name ? field.name : "";
  slot.scale = static_cast<int32_t>(field.decimals);
  bind.is_null = &slot.isNull;
  bind.error = &slot.error;
  bind.length = &slot.length;
  const auto bytes = [&](enum_field_types type, unsigned long first) {
    // At least 16 bytes are kept, and buffer_length is the vector's real size, which readRow()
    // compares with each value's length to see whether it was cut.
    slot.bytes.resize(std::max<unsigned long>(first, 16));
    bind.buffer_type = type;
    bind.buffer = slot.bytes.data();
    bind.buffer_length = slot.bytes.size();
  };
  switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
      // The flag test comes first, so an unsigned TINYINT(1) is a Flag and not an Unsigned.
      slot.kind = IsFlag(field)                   ? ColumnSlot::Kind::Flag
                  : (field.flags & UNSIGNED_FLAG) ? ColumnSlot::Kind::Unsigned
                                                  : ColumnSlot::Kind::Integer;
      // The client library widens each integer type to 64 bits, so a single union member serves
      // them all. is_unsigned must match the column, or a large unsigned value would be taken as
      // out of range or negative.
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.buffer = &slot.fixed.integer;
      bind.is_unsigned = (field.flags & UNSIGNED_FLAG) ? 1 : 0;
      break;
    case MYSQL_TYPE_BIT:
      slot.kind = field.length == 1 ? ColumnSlot::Kind::Boolean : ColumnSlot::Kind::Bit;
      // BIT holds at most 64 bits, so 8 bytes take its longest value.
      bytes(MYSQL_TYPE_BIT, 8);
      break;
    case MYSQL_TYPE_FLOAT:
      slot.kind = ColumnSlot::Kind::Float;
      bind.buffer_type = MYSQL_TYPE_FLOAT;
      bind.buffer = &slot.fixed.real4;
      break;
    case MYSQL_TYPE_DOUBLE:
      slot.kind = ColumnSlot::Kind::Double;
      bind.buffer_type = MYSQL_TYPE_DOUBLE;
      bind.buffer = &slot.fixed.real8;
      break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      slot.kind = ColumnSlot::Kind::Decimal;
      // Fetched as text to keep every digit. MySQL's longest DECIMAL has 65 digits, 67 characters
      // with sign and point, so 96 bytes suffice.
      bytes(MYSQL_TYPE_STRING, 96);
      break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      slot.kind = field.type == MYSQL_TYPE_TIME ? ColumnSlot::Kind::Time
                  : field.type == MYSQL_TYPE_DATE || field.type == MYSQL_TYPE_NEWDATE
                      ? ColumnSlot::Kind::Date
                      : ColumnSlot::Kind::DateTime;
      bind.buffer_type = field.type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : field.type;
      bind.buffer = &slot.fixed.time;
      bind.buffer_length = sizeof slot.fixed.time;
      break;
    default: {
      const bool binary = IsBinary(field) || field.type == MYSQL_TYPE_GEOMETRY;
      slot.kind = binary ? ColumnSlot::Kind::Binary : ColumnSlot::Kind::Text;
      // A column declared shorter than 4096 bytes gets room for its longest value at once, so it
      // needs no second read: 200 bytes declared means a 200-byte buffer. A TEXT column of 65535
      // starts at 256 and grows when a value needs it.
      const unsigned long first =
          field.length > 0 && field.length < 4096 ? field.length : kFirstBuffer;
      bytes(binary ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING, first);
      break;
    }
  }
}

// Expects a slot that is not null and whose bytes are complete; readRow() sees to both before
// calling.
void ReadColumn(const ColumnSlot& slot, Value& out) {
  using Kind = ColumnSlot::Kind;
  switch (slot.kind) {
    case Kind::Integer:
      out.setInt(slot.fixed.integer);
      return;
    case Kind::Flag:
      if (slot.fixed.integer == 0 || slot.fixed.integer == 1)
        out.setBool(slot.fixed.integer == 1);
      else
        out.setInt(slot.fixed.integer);
      return;
    case Kind::Unsigned: {
      // The client stored unsigned bits in a signed member, so 18446744073709551615 sits there as
      // -1. The cast restores it before the range test; tested as signed, it would pass as -1.
      const auto value = static_cast<uint64_t>(slot.fixed.integer);
      if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw ConversionError("unsigned value " + std::to_string(value) +
                              " is above 9223372036854775807, the largest 64-bit integer");
      out.setInt(static_cast<int64_t>(value));
      return;
    }
    case Kind::Bit:
    case Kind::Boolean: {
      uint64_t value = 0;
      // BIT arrives with its highest byte first: the bytes 1 and 2 give 1, then 1 * 256 + 2 = 258.
      // The cast to unsigned char keeps a byte above 127 from spreading its sign over the higher
      // bits.
      for (unsigned long i = 0; i < slot.length && i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(slot.bytes[i]);
      if (slot.kind == Kind::Boolean) {
        out.setBool(value != 0);
        return;
      }
      if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw ConversionError("BIT value " + std::to_string(value) +
                              " is above 9223372036854775807, the largest 64-bit integer");
      out.setInt(static_cast<int64_t>(value));
      return;
    }
    case Kind::Float:
      // Widening is exact but shows the float's own rounding: a stored 0.1 becomes about
      // 0.100000001490116.
      out.setDouble(static_cast<double>(slot.fixed.real4));
      return;
    case Kind::Double:
      out.setDouble(slot.fixed.real8);
      return;
    case Kind::Decimal: {
      // The view ends at slot.length, not at the buffer's end, because the buffer is reused and
      // may still hold the tail of a longer earlier value.
      const std::string_view text(slot.bytes.data(), slot.length);
      Decimal value;
      const DecimalTextFault fault = ReadDecimal(text, value);
      if (fault != DecimalTextFault::None)
        throw ConversionError("DECIMAL value " + std::string(text) + " has more than " +
                              std::to_string(Decimal::kMaxDigits) +
                              " digits, more than a decimal here holds exactly");
      // Brings the parsed number to the scale the column declares, taken from field.decimals in
      // PrepareColumn().
      RescaleExact(value, slot.scale);
      out.setDecimal(value);
      return;
    }
    case Kind::Date:
      out.setDate(CheckedDate(slot.fixed.time, "date"));
      return;
    case Kind::Time:
      out.setTime(CheckedTime(slot.fixed.time));
      return;
    case Kind::DateTime: {
      const MYSQL_TIME& t = slot.fixed.time;
      Timestamp ts;
      // The date part can be a zero date, so it goes through the same check as a DATE; the
      // \"timestamp\" kind only changes the wording of the error.
      ts.date = CheckedDate(t, "timestamp");
      ts.time.hour = static_cast<uint8_t>(t.hour);
      ts.time.minute = static_cast<uint8_t>(t.minute);
      ts.time.second = static_cast<uint8_t>(t.second);
      ts.time.microsecond = static_cast<uint32_t>(t.second_part);
      out.setTimestamp(ts);
      return;
    }
    case Kind::Text:
      out.setText(std::string_view(slot.bytes.data(), slot.length));
      return;
    case Kind::Binary:
      out.setBinary(std::string_view(slot.bytes.data(), slot.length));
      return;
  }
}

// Slots and bindings are reused row after row while a value's type may change between rows, so the
// binding is cleared and the null mark reset before each value.
void EncodeParam(const Value& value, ParamSlot& slot, MYSQL_BIND& bind) {
  std::memset(&bind, 0, sizeof bind);
  slot.isNull = 0;
  bind.is_null = &slot.isNull;
  bind.length = &slot.length;
  const auto time = [&](enum_field_types type, enum_mysql_timestamp_type kind) {
    bind.buffer_type = type;
    bind.buffer = &slot.fixed.time;
    bind.buffer_length = sizeof slot.fixed.time;
    // Zeroing first matters because the union may hold another type's bits, and because the cases
    // below set only their own fields: a DATE leaves the hours at 0 and a TIME leaves the sign
    // positive.
    std::memset(&slot.fixed.time, 0, sizeof slot.fixed.time);
    slot.fixed.time.time_type = kind;
  };
  switch (value.type()) {
    // An Unknown value stands for null: it is sent as MYSQL_TYPE_NULL, and no buffer is needed.
    case DataType::Unknown:
      bind.buffer_type = MYSQL_TYPE_NULL;
      slot.isNull = 1;
      return;
    case DataType::Boolean:
      bind.buffer_type = MYSQL_TYPE_TINY;
      slot.fixed.tiny = value.rawBool() ? 1 : 0;
      bind.buffer = &slot.fixed.tiny;
      return;
    case DataType::Integer:
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      slot.fixed.integer = value.rawInt();
      bind.buffer = &slot.fixed.integer;
      return;
    case DataType::Float:
      bind.buffer_type = MYSQL_TYPE_DOUBLE;
      slot.fixed.real8 = value.rawDouble();
      bind.buffer = &slot.fixed.real8;
      return;
    case DataType::Decimal:
      bind.buffer_type = MYSQL_TYPE_NEWDECIMAL;
      // Sent as decimal text, so no digits are lost on the way through a binary float. The
      // returned length bounds the text, and the slot owns it until the execute.
      slot.length = FormatDecimal(value.rawDecimal(), slot.digits);
      bind.buffer = slot.digits;
      bind.buffer_length = slot.length;
      return;
    case DataType::Date: {
      time(MYSQL_TYPE_DATE, MYSQL_TIMESTAMP_DATE);
      const Date& d = value.rawDate();
      slot.fixed.time.year = static_cast<unsigned>(d.year);
      slot.fixed.time.month = d.month;
      slot.fixed.time.day = d.day;
      return;
    }
    case DataType::Time: {
      time(MYSQL_TYPE_TIME, MYSQL_TIMESTAMP_TIME);
      const Time& t = value.rawTime();
      slot.fixed.time.hour = t.hour;
      slot.fixed.time.minute = t.minute;
      slot.fixed.time.second = t.second;
      slot.fixed.time.second_part = t.microsecond;
      return;
    }
    case DataType::Timestamp: {
      // Sent as DATETIME even when the column is a TIMESTAMP; the server converts it.
      time(MYSQL_TYPE_DATETIME, MYSQL_TIMESTAMP_DATETIME);
      const Timestamp& ts = value.rawTimestamp();
      slot.fixed.time.year = static_cast<unsigned>(ts.date.year);
      slot.fixed.time.month = ts.date.month;
      slot.fixed.time.day = ts.date.day;
      slot.fixed.time.hour = ts.time.hour;
      slot.fixed.time.minute = ts.time.minute;
      slot.fixed.time.second = ts.time.second;
      slot.fixed.time.second_part = ts.time.microsecond;
      return;
    }
    case DataType::Text:
    case DataType::Binary: {
      const std::string_view bytes = value.bytes();
      // STRING marks characters in the connection's character set, while BLOB marks raw bytes that
      // the server must not convert.
      bind.buffer_type = value.type() == DataType::Text ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
      // The bytes are not copied. MYSQL_BIND has just one, non-const buffer pointer for both
      // directions, and for a parameter the client library only reads through it.
      bind.buffer = const_cast<char*>(bytes.data());
      slot.length = bytes.size();
      bind.buffer_length = bytes.size();
      return;
    }
  }
}

}  // namespace tarlic::driver::mysql
