#include "move/KeyMatch.h"

#include <cmath>
#include <string_view>

namespace tarlic {

namespace {

bool IsNumber(DataType type) {
  return type == DataType::Boolean || type == DataType::Integer || type == DataType::Float ||
         type == DataType::Decimal;
}

bool IsTemporal(DataType type) {
  return type == DataType::Date || type == DataType::Time || type == DataType::Timestamp;
}

bool NumbersMightMatch(const Value& a, const Value& b) {
  if (a.type() == DataType::Integer && b.type() == DataType::Integer)
    return a.rawInt() == b.rawInt();
  if (a.type() == DataType::Decimal && b.type() == DataType::Decimal)
    return a.rawDecimal() == b.rawDecimal();
  // Mixed types: through doubles, with room for the rounding of either conversion.
  try {
    const double x = a.asDouble();
    const double y = b.asDouble();
    return std::fabs(x - y) <= 1e-9 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)));
  } catch (...) {
    return true;
  }
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiLetter(char c) {
  c = FoldAscii(c);
  return c >= 'a' && c <= 'z';
}

// Steps over one UTF-8 character that starts at `i`, returning the index after it.
size_t SkipCharacter(std::string_view text, size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// One character of `a` against one of `b`: ASCII letters without regard to case, any
// character outside ASCII against any letter or any other such character.
bool TextsMightMatch(std::string_view a, std::string_view b) {
  a = WithoutTrailingBlanks(a);
  b = WithoutTrailingBlanks(b);
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool wideA = static_cast<unsigned char>(a[i]) >= 0x80;
    const bool wideB = static_cast<unsigned char>(b[j]) >= 0x80;
    if (wideA || wideB) {
      const bool letterOrWide = (wideA || IsAsciiLetter(a[i])) && (wideB || IsAsciiLetter(b[j]));
      if (!letterOrWide) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[j])) {
      return false;
    }
    i = wideA ? SkipCharacter(a, i) : i + 1;
    j = wideB ? SkipCharacter(b, j) : j + 1;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

bool KeysMightMatch(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return false;
  const DataType x = a.type();
  const DataType y = b.type();
  if (IsNumber(x) && IsNumber(y)) return NumbersMightMatch(a, b);
  if (x == DataType::Text && y == DataType::Text) return TextsMightMatch(a.bytes(), b.bytes());
  if (x == DataType::Binary && y == DataType::Binary) return a.bytes() == b.bytes();
  if (x == y && IsTemporal(x)) return a == b;
  // A text beside a number or a date, a date beside a timestamp: a server may convert
  // one to the other.
  return true;
}

}  // namespace tarlic
