#include "access/HidePasswords.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "util/Strings.h"

namespace tarlic {

namespace {

using Span = std::pair<size_t, size_t>;  // [first, end) of a password value

// A password of fewer characters is looked for in a message only where it stands as its
// connect text holds it: found anywhere, a short one would mask every like word.
constexpr size_t kShortPassword = 4;

bool IsPasswordName(std::string_view name) {
  name = Trim(name);
  return SameText(name, "PWD") || SameText(name, "PASSWORD") || SameText(name, "PASSWD");
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Past the closing quote or brace of a value opened at `i`; a doubled closer stays inside
// the value, as ODBC has it for braces and SQL for quotes. The end of `s` when unclosed.
size_t PastEnclosed(std::string_view s, size_t i) {
  const char close = s[i] == '{' ? '}' : s[i];
  for (++i; i < s.size(); ++i) {
    if (s[i] != close) continue;
    if (i + 1 < s.size() && s[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return s.size();
}

// The end of a property value that starts at `first`: the next ";" (an "&" may belong to
// the password), past a quoted or braced value first, and on over the items without "="
// that follow, since those are what a ";" inside the password left of it.
size_t ValueEnd(std::string_view s, size_t first) {
  size_t i = first;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == '"' || s[i] == '\'' || s[i] == '{')) i = PastEnclosed(s, i);
  i = std::min(s.find(';', i), s.size());
  while (i < s.size()) {
    const size_t next = std::min(s.find(';', i + 1), s.size());
    const std::string_view item = s.substr(i + 1, next - i - 1);
    if (Trim(item).empty() || item.find('=') != std::string_view::npos) break;
    i = next;
  }
  return i;
}

void AddPropertyPasswords(std::string_view s, std::vector<Span>& spans) {
  size_t start = 0;  // where a name may begin: the start, or behind "?", ";" or "&"
  while (start <= s.size()) {
    const size_t eq = s.find_first_of("=?;&", start);
    if (eq != std::string_view::npos && s[eq] == '=' &&
        IsPasswordName(s.substr(start, eq - start))) {
      const size_t end = ValueEnd(s, eq + 1);
      spans.emplace_back(eq + 1, end);
      start = end + 1;
      continue;
    }
    const size_t next = s.find_first_of("?;&", start);
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
}

// [user:]password@ before the first "@": behind "driver://" or a mistyped form of it
// ("driver//", "driver:/", "driver:"), behind zdbc:'s protocol, or Oracle's user/password@.
// An "@" behind a "?", ";" or "=" belongs to a property value instead.
void AddCredentialsPassword(std::string_view s, std::vector<Span>& spans) {
  const size_t at = s.find('@');
  if (at == std::string_view::npos) return;
  const std::string_view head = s.substr(0, at);
  if (head.find_first_of("?;=") != std::string_view::npos) return;
  size_t i = 0;
  if (StartsWithText(head, "dbx:"))
    i = 4;
  else if (StartsWithText(head, "zdbc:"))
    i = 5;
  if (const size_t nameEnd = head.find_first_of(":/", i); nameEnd != std::string_view::npos) {
    i = nameEnd;
    while (i < head.size() && (head[i] == ':' || head[i] == '/' || IsBlank(head[i]))) ++i;
    const std::string_view rest = head.substr(i);
    if (const size_t colon = rest.find(':'); colon != std::string_view::npos)
      i += colon + 1;
    else if (const size_t slash = rest.find('/'); slash != std::string_view::npos)
      i += slash + 1;
  }
  if (i < at) spans.emplace_back(i, at);
}

// A path, a user and a password written as one text ("/srv/db.fdb SYSDBA pw"): everything
// from the third word to the end of the part before a "?". A text whose first word is a
// property (an ODBC connect string, whose values may hold blanks) is not such a text.
void AddWordsPassword(std::string_view s, std::vector<Span>& spans) {
  const size_t headEnd = std::min(s.find('?'), s.size());
  size_t i = 0;
  for (int word = 1; i < headEnd; ++word) {
    while (i < headEnd && IsBlank(s[i])) ++i;
    if (i >= headEnd) return;
    if (word == 3) {
      size_t end = headEnd;
      while (end > i && IsBlank(s[end - 1])) --end;
      spans.emplace_back(i, end);
      return;
    }
    const size_t start = i;
    while (i < headEnd && !IsBlank(s[i])) {
      if (s[i] == '{' || s[i] == '"' || s[i] == '\'')
        i = std::min(PastEnclosed(s, i), headEnd);
      else
        ++i;
    }
    if (word == 1 && s.substr(start, i - start).find('=') != std::string_view::npos) return;
  }
}

std::vector<Span> PasswordSpans(std::string_view s) {
  std::vector<Span> spans;
  AddCredentialsPassword(s, spans);
  AddPropertyPasswords(s, spans);
  AddWordsPassword(s, spans);
  std::sort(spans.begin(), spans.end());
  return spans;
}

// Masks every occurrence of `password` in `message` (any letter case); with `lead`, only
// those behind that character, which stays.
void MaskIn(std::string& message, std::string_view password, char lead, bool leadRequired) {
  if (password.empty()) return;
  std::string needle;
  if (leadRequired) needle += lead;
  needle.append(password);
  const size_t kept = leadRequired ? 1 : 0;
  for (size_t pos = 0; (pos = FindAnyCase(message, needle, pos)) != std::string::npos;) {
    message.replace(pos + kept, password.size(), kPasswordMask);
    pos += kept + kPasswordMask.size();
  }
}

}  // namespace

size_t FindAnyCase(std::string_view text, std::string_view needle, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                  needle.end(), [](char a, char b) { return Folded(a) == Folded(b); });
  return found == text.end() && !needle.empty() ? std::string_view::npos
                                                : static_cast<size_t>(found - text.begin());
}

std::string HidePasswords(std::string_view connectText) {
  const std::vector<Span> spans = PasswordSpans(connectText);
  std::string shown;
  shown.reserve(connectText.size());
  size_t done = 0;
  for (const auto& [first, end] : spans) {
    // Spans that overlap (a driver string's credentials holding "PWD=") are masked as one.
    if (first < done) {
      done = std::max(done, end);
      continue;
    }
    shown.append(connectText.substr(done, first - done)).append(kPasswordMask);
    done = end;
  }
  shown.append(connectText.substr(std::min(done, connectText.size())));
  return shown;
}

std::string HidePasswordsIn(std::string message, std::string_view connectText) {
  for (const auto& [first, end] : PasswordSpans(connectText)) {
    if (end == first) continue;
    const std::string_view password = connectText.substr(first, end - first);
    const char lead = first > 0 ? connectText[first - 1] : '\0';
    MaskIn(message, password, lead, password.size() < kShortPassword && first > 0);
    // A server names one piece of a password that a ";" cut into properties.
    if (password.find(';') == std::string_view::npos) continue;
    for (const std::string& piece : Split(password, ';')) {
      const std::string_view part = Trim(piece);
      if (part.size() >= kShortPassword) MaskIn(message, part, '\0', false);
    }
  }
  return message;
}

}  // namespace tarlic
