/*
 * Prepares names and text for catalogue statements: upper-casing, quoting, trimming and splitting
 * at the owner. The functions keep no state; TrimTrailingBlanks returns a view into its argument,
 * so the caller's text must outlive the result, while the others return new strings.
 */
#include "dialect/SqlQuoting.h"

#include <cstdint>

namespace tarlic {

namespace {

// The upper-case letter of a lower-case one in the ranges we know, else the code point.
char32_t UpperCodePoint(char32_t c) {
  // U+00F7 is the division sign, not a letter; subtracting 0x20 would turn it into the
  // multiplication sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 à..þ
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;             // Cyrillic а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;             // Cyrillic ѐ..џ
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string UpperCaseName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto b0 = static_cast<uint8_t>(name[i]);
    // Only two-byte sequences hold letters that change; longer ones are copied whole.
    if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < name.size()) {
      const auto b1 = static_cast<uint8_t>(name[i + 1]);
      if ((b1 & 0xC0) == 0x80) {
        // For example, the bytes D1 8F decode to U+044F, which becomes U+042F and is written as D0
        // AF.
        AppendUtf8(out, UpperCodePoint((char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F)));
        i += 2;
        continue;
      }
    }
    // Bytes of longer or malformed sequences pass here one at a time and stay unchanged, as none
    // of them lies in a..z.
    out += (b0 >= 'a' && b0 <= 'z') ? static_cast<char>(b0 - 0x20) : name[i];
    ++i;
  }
  return out;
}

std::string EscapeSqlQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string SqlStringLiteral(std::string_view text) {
  std::string out(1, '\'');
  out += EscapeSqlQuotes(text);
  out += '\'';
  return out;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

QualifiedName SplitQualifiedName(std::string_view name) {
  // Only the first dot splits: "a.b.c" gives owner "a" and name "b.c".
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {std::nullopt, std::string(name)};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

}  // namespace tarlic
