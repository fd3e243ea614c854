// How a problem line names its row: "ID=17;CODE=A", each key that has a value with its text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarlic {

// `textOf(k)` gives key k's text, or nothing for a key without a value. A failure while
// building only shortens the description: it decorates a problem entry, never replaces it.
template <class TextOf>
std::string DescribeKey(const std::vector<std::string>& keys, TextOf&& textOf) noexcept {
  std::string text;
  try {
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::optional<std::string> value = textOf(k);
      if (!value) continue;
      if (!text.empty()) text += ';';
      text += keys[k];
      text += '=';
      text += *value;
    }
  } catch (...) {
  }
  return text;
}

// The keys joined by ";", as a problem names the key that failed to single out a row.
std::string JoinKeyNames(const std::vector<std::string>& keys);
// The failure of a statement that changed more rows than the key names.
std::string TooManyRowsMessage(long long affected, const std::vector<std::string>& keys);

}  // namespace tarlic
