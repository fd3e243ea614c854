/*
 * Compares, trims, splits and parses text byte by byte, with no locale and no shared state. The
 * case-insensitive comparisons fold both sides through UpperAscii, so letters outside ASCII match
 * only when their bytes are equal. The splitters copy their pieces into new strings, while Trim
 * returns a view into its argument, whose characters must outlive the result. Both public integer
 * parsers go through one template that differs only in the width it accepts.
 */
#include "util/Strings.h"

#include <charconv>
#include <limits>

namespace tarlic {

namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

template <typename Int>
std::optional<Int> ParseInteger(std::string_view s) {
  // from_chars takes no '+'; a sign alone or a sign followed by another sign is no number.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // from_chars takes a '-' itself, so without this test "+-5" would be read as -5.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  Int value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  // Both tests are needed: a value too large for Int sets ec, while "12x" parses as 12 and is
  // refused only because end stops at the 'x'.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool SameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameText(a[i], b[i])) return false;
  return true;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string UpperCase(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

std::string LowerCase(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = LowerAscii(c);
  return result;
}

std::string_view Trim(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
  return s.substr(begin, end - begin);
}

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> items;
  for (;;) {
    const size_t pos = text.find(sep);
    // At the last item pos is npos and substr takes all that is left, so "a," gives "a" and an
    // empty item.
    items.emplace_back(text.substr(0, pos));
    if (pos == std::string_view::npos) break;
    text.remove_prefix(pos + 1);
  }
  return items;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> SplitQuotedName(std::string_view name, std::string_view quotes) {
  std::vector<std::string> parts(1);
  char close = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (close != 0) {
      // Tested before the single closing quote, so that "a""b" in double quotes gives a"b; a quote
      // never closed takes the rest of the name, dots included.
      if (c == close && i + 1 < name.size() && name[i + 1] == close) {
        parts.back() += c;
        ++i;
      } else if (c == close) {
        close = 0;
      } else {
        parts.back() += c;
      }
    } else if (quotes.find(c) != std::string_view::npos) {
      close = c == '[' ? ']' : c;
    } else if (c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::optional<int32_t> ParseInt32(std::string_view s) {
  return ParseInteger<int32_t>(s);
}
std::optional<int64_t> ParseInt64(std::string_view s) {
  return ParseInteger<int64_t>(s);
}

}  // namespace tarlic
