/*
 * Turns plain C++ arguments into Value objects, each maker filling a default-constructed Value
 * through the setter of one type, and prints a Value for failure messages. Timestamps and clock
 * values share TimeOf for their time part.
 */
#include "Values.h"

#include <string>

namespace tarlic {

void PrintTo(const Value& v, std::ostream* os) {
  *os << DataTypeName(v.type());
  if (v.type() == DataType::Binary) {
    *os << "(" << v.bytes().size() << " bytes)";
  } else if (!v.isNull()) {
    // Megabyte texts would bury the message.
    const std::string text = v.asText();
    // The limit and the count are in bytes: a text of 250 bytes prints its first 100, then "...
    // 250 bytes".
    if (text.size() > 100)
      *os << "(" << text.substr(0, 100) << "... " << text.size() << " bytes)";
    else
      *os << "(" << text << ")";
  }
}

}  // namespace tarlic

namespace tarlic::test {

Value Null() {
  return Value();
}
Value Int(int64_t v) {
  Value r;
  r.setInt(v);
  return r;
}
Value Dbl(double v) {
  Value r;
  r.setDouble(v);
  return r;
}
Value Bool(bool v) {
  Value r;
  r.setBool(v);
  return r;
}
Value Text(std::string_view v) {
  Value r;
  r.setText(v);
  return r;
}
Value Bin(std::string_view v) {
  Value r;
  r.setBinary(v);
  return r;
}
Value Dec(std::string_view v) {
  Value r;
  r.setDecimal(Decimal::parse(v));
  return r;
}
Value Day(int y, int m, int d) {
  Value r;
  // Braces refuse a narrowing from int, hence the casts. They check no range: a month of 257 would
  // become 1.
  r.setDate(Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)});
  return r;
}
Time TimeOf(int h, int mi, int s, int us) {
  return Time{static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s),
              static_cast<uint32_t>(us)};
}
Value Clock(int h, int mi, int s, int us) {
  Value r;
  r.setTime(TimeOf(h, mi, s, us));
  return r;
}
Value Stamp(int y, int m, int d, int h, int mi, int s, int us) {
  return Stamp(y, m, d, TimeOf(h, mi, s, us));
}
Value Stamp(int y, int m, int d, const Time& t) {
  Value r;
  r.setTimestamp(Timestamp{Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)}, t});
  return r;
}

}  // namespace tarlic::test
