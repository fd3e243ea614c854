/*
 * Splits log text into lines and searches them; LogLines makes the vector that HasLines and
 * ValuesAfter take.
 */
#include "LogLines.h"

#include <algorithm>

namespace tarlic::test {

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : log) {
    if (c == '\n') {
      // Only the CR right before an LF goes: "a\r\nb" gives "a" and "b".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps an unterminated last line; a final LF adds no empty one.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool HasLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  if (expected.empty()) return true;
  // Adding on the left avoids unsigned wraparound when `expected` is the longer.
  for (size_t i = 0; i + expected.size() <= lines.size(); ++i) {
    if (std::equal(expected.begin(), expected.end(), lines.begin() + i)) return true;
  }
  return false;
}

std::vector<std::string> ValuesAfter(const std::vector<std::string>& lines,
                                     std::string_view label) {
  std::vector<std::string> values;
  for (const std::string& line : lines)
    if (line.starts_with(label)) values.push_back(line.substr(label.size()));
  return values;
}

}  // namespace tarlic::test
