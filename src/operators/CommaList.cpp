#include "operators/CommaList.h"

namespace tarlic {

namespace {

// Blanks and control characters separate entries; so does the end of the text.
bool IsSeparatorSpace(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::vector<std::string> SplitCommaList(std::string_view text) {
  std::vector<std::string> entries;
  size_t p = 0;
  const size_t n = text.size();
  auto skipSpace = [&] {
    while (p < n && IsSeparatorSpace(text[p])) ++p;
  };
  skipSpace();
  while (p < n) {
    std::string entry;
    if (text[p] == '"') {
      // Quoted entry: up to the closing quote, a doubled quote standing for one; an
      // unclosed quote takes the rest of the text.
      ++p;
      while (p < n) {
        if (text[p] == '"') {
          if (p + 1 < n && text[p + 1] == '"') {
            entry += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        entry += text[p++];
      }
    } else {
      const size_t start = p;
      while (p < n && !IsSeparatorSpace(text[p]) && text[p] != ',') ++p;
      entry.assign(text.substr(start, p - start));
    }
    entries.push_back(std::move(entry));
    skipSpace();
    if (p < n && text[p] == ',') {
      if (p + 1 == n) entries.emplace_back();  // a comma at the very end
      ++p;
      skipSpace();
    }
  }
  return entries;
}

std::string JoinCommaList(const std::vector<std::string>& entries) {
  // A single empty entry is written as "" so that it does not read back as no entry.
  if (entries.size() == 1 && entries[0].empty()) return "\"\"";
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ',';
    const std::string& entry = entries[i];
    bool quote = false;
    for (char c : entry) {
      if (IsSeparatorSpace(c) || c == ',' || c == '"') {
        quote = true;
        break;
      }
    }
    if (!quote) {
      text += entry;
      continue;
    }
    text += '"';
    for (char c : entry) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

}  // namespace tarlic
