#include "util/MessageText.h"

#include <algorithm>

namespace tarlic {

namespace {

// The length of the valid UTF-8 sequence at `text[i]`, or 0 when the bytes there are none
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t SequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

constexpr size_t kLongestName = 64;
constexpr std::string_view kAround = "\"'`()[]{}<>,.;:";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The byte length of the first `characters` characters of `text`.
size_t PrefixBytes(std::string_view text, size_t characters) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters) break;
  }
  return i;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceAt(text, i);
    if (length > 0) {
      shown.append(text.substr(i, length));
      i += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i++]);
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0x0F];
  }
  return shown;
}

std::string ShownToken(std::string_view token) {
  if (token.size() <= kLongestShownToken) return std::string(token);
  const size_t characters = CharacterCount(token);
  if (characters <= kLongestShownToken) return std::string(token);
  // The cut token with its "..." is no longer than a token that is shown whole, so that a
  // message already cut is never cut again.
  std::string shown(token.substr(0, PrefixBytes(token, kLongestShownToken - 3)));
  shown += "... (" + std::to_string(characters) + " characters)";
  return shown;
}

std::string CutLongTokens(std::string_view message) {
  if (message.size() <= kLongestShownToken) return std::string(message);
  std::string shown;
  size_t i = 0;
  while (i < message.size()) {
    size_t end = i;
    if (IsBlank(message[i])) {
      while (end < message.size() && IsBlank(message[end])) ++end;
      shown.append(message.substr(i, end - i));
    } else {
      while (end < message.size() && !IsBlank(message[end])) ++end;
      // The quotes and punctuation around a token are the message's, not the token's, and so
      // is the name before the "=" of a name=value pair (a row's key, ID=17).
      std::string_view run = message.substr(i, end - i);
      size_t first = std::min(run.find_first_not_of(kAround), run.size());
      const size_t last = run.find_last_not_of(kAround);
      const size_t equals = run.find('=', first);
      if (equals != std::string_view::npos && equals - first < kLongestName &&
          (last == std::string_view::npos || equals < last))
        first = equals + 1;
      const size_t core = last == std::string_view::npos || last < first ? 0 : last + 1 - first;
      shown.append(run.substr(0, first));
      shown.append(ShownToken(run.substr(first, core)));
      shown.append(run.substr(first + core));
    }
    i = end;
  }
  return shown;
}

}  // namespace tarlic
