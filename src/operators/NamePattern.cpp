#include "operators/NamePattern.h"

#include <cstddef>

#include "util/Strings.h"

namespace tarlic {

namespace {

// Bytes of the UTF-8 character that starts at `at`: "?" stands for a letter, not for a byte
// of one.
size_t CharLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = text.size() - at;
  return length;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // The usual greedy walk with one point to go back to: the last "*" seen and where in the
  // name it would take one more character. Linear in practice, never exponential.
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pattern.size()) {
      const size_t length = CharLength(name, n);
      if (pattern[p] == '?') {
        ++p;
        n += length;
        continue;
      }
      const size_t patternLength = CharLength(pattern, p);
      if (SameText(pattern.substr(p, patternLength), name.substr(n, length))) {
        p += patternLength;
        n += length;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    starN += CharLength(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchesAnyPattern(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& pattern : patterns)
    if (MatchesPattern(pattern, name)) return true;
  return false;
}

}  // namespace tarlic
