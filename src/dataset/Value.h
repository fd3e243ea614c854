// The value that travels between a source field, a parameter and a destination column.
// Exactness is the point: decimals stay scaled integers, timestamps keep microseconds,
// text and binary keep their bytes. Text and binary reuse their buffer on assignment, so a
// value that is refilled for every row allocates only when a longer string first arrives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"

namespace tarlic {

enum class DataType : uint8_t {
  Unknown,  // also the type of a null value
  Boolean,
  Integer,  // 64-bit signed
  Float,    // double
  Decimal,  // exact: unscaled integer of up to 38 digits and a scale
  Date,
  Time,
  Timestamp,
  Text,    // bytes in the connection's character set
  Binary,  // raw bytes
};

const char* DataTypeName(DataType type);

class Value {
 public:
  Value() = default;

  DataType type() const { return type_; }
  bool isNull() const { return type_ == DataType::Unknown; }

  void clear() { type_ = DataType::Unknown; }
  void setBool(bool v) {
    type_ = DataType::Boolean;
    u_.b = v;
  }
  void setInt(int64_t v) {
    type_ = DataType::Integer;
    u_.i = v;
  }
  void setDouble(double v) {
    type_ = DataType::Float;
    u_.d = v;
  }
  void setDecimal(const Decimal& v) {
    type_ = DataType::Decimal;
    u_.dec = v;
  }
  void setDate(const Date& v) {
    type_ = DataType::Date;
    u_.date = v;
  }
  void setTime(const Time& v) {
    type_ = DataType::Time;
    u_.time = v;
  }
  void setTimestamp(const Timestamp& v) {
    type_ = DataType::Timestamp;
    u_.ts = v;
  }
  void setText(std::string_view v) {
    type_ = DataType::Text;
    bytes_.assign(v.data(), v.size());
  }
  void setBinary(std::string_view v) {
    type_ = DataType::Binary;
    bytes_.assign(v.data(), v.size());
  }
  // Direct access to the byte buffer for drivers that fill it in place (blobs); the caller
  // sets the type with markText()/markBinary() afterwards.
  std::string& buffer() { return bytes_; }
  void markText() { type_ = DataType::Text; }
  void markBinary() { type_ = DataType::Binary; }

  // Raw accessors: valid only for the matching type.
  bool rawBool() const { return u_.b; }
  int64_t rawInt() const { return u_.i; }
  double rawDouble() const { return u_.d; }
  const Decimal& rawDecimal() const { return u_.dec; }
  const Date& rawDate() const { return u_.date; }
  const Time& rawTime() const { return u_.time; }
  const Timestamp& rawTimestamp() const { return u_.ts; }
  std::string_view bytes() const { return bytes_; }

  // Converting accessors: any non-null value that has a sensible reading of the wanted
  // type; throws ConversionError otherwise (and for null).
  bool asBool() const;
  int64_t asInt() const;
  double asDouble() const;
  Decimal asDecimal() const;
  Date asDate() const;
  Time asTime() const;
  Timestamp asTimestamp() const;
  // Text form used in logs and key descriptions; null gives the empty text.
  std::string asText() const;

  // Copies another value, reusing this value's byte buffer.
  void assign(const Value& other) {
    type_ = other.type_;
    u_ = other.u_;
    if (other.type_ == DataType::Text || other.type_ == DataType::Binary)
      bytes_.assign(other.bytes_.data(), other.bytes_.size());
  }

  // Same type and same content (decimals compare numerically; null equals null).
  friend bool operator==(const Value& a, const Value& b);

 private:
  DataType type_ = DataType::Unknown;
  union Scalar {
    bool b;
    int64_t i;
    double d;
    Decimal dec;
    Date date;
    Time time;
    Timestamp ts;
    Scalar() : dec() {}
  } u_;
  std::string bytes_;
};

}  // namespace tarlic
