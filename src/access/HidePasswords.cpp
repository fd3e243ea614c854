#include "access/HidePasswords.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "util/Strings.h"

namespace tarlic {

namespace {

using Span = std::pair<size_t, size_t>;  // [first, end) of a password value

bool IsPasswordName(std::string_view name) {
  name = Trim(name);
  return SameText(name, "PWD") || SameText(name, "PASSWORD") || SameText(name, "PASSWD");
}

bool IsSeparator(char c) {
  return c == ';' || c == '&';
}

// The end of a value that starts at `first`: the next separator, or for a quoted value the
// next separator after its closing quote (a doubled quote stays inside the value).
size_t ValueEnd(std::string_view s, size_t first) {
  size_t i = first;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
    const char quote = s[i];
    for (++i; i < s.size(); ++i) {
      if (s[i] != quote) continue;
      if (i + 1 < s.size() && s[i + 1] == quote) {
        ++i;
        continue;
      }
      ++i;
      break;
    }
  }
  while (i < s.size() && !IsSeparator(s[i])) ++i;
  return i;
}

// driver://[user:]password@database: the credentials end at the first "@".
void AddDriverPassword(std::string_view s, std::vector<Span>& spans) {
  if (StartsWithText(s, "zdbc:")) return;
  const size_t scheme = s.find("://");
  if (scheme == std::string_view::npos) return;
  const size_t from = scheme + 3;
  const size_t at = s.find('@', from);
  if (at == std::string_view::npos) return;
  const size_t colon = s.find(':', from);
  const size_t first = (colon != std::string_view::npos && colon < at) ? colon + 1 : from;
  if (first < at) spans.emplace_back(first, at);
}

std::vector<Span> PasswordSpans(std::string_view s) {
  std::vector<Span> spans;
  AddDriverPassword(s, spans);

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
  return spans;
}

}  // namespace

std::string HidePasswords(std::string_view connectText) {
  std::vector<Span> spans = PasswordSpans(connectText);
  std::sort(spans.begin(), spans.end());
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

// A password is masked where the message holds it as the connect text does, behind the
// same character ("=" of its property, ":" or "/" of a driver string): a short password
// must not mask every like word of the message.
std::string HidePasswordsIn(std::string message, std::string_view connectText) {
  for (const auto& [first, end] : PasswordSpans(connectText)) {
    if (end == first) continue;
    const std::string password(connectText.substr(first - 1, end - first + 1));
    for (size_t pos = 0; (pos = message.find(password, pos)) != std::string::npos;
         pos += 1 + kPasswordMask.size())
      message.replace(pos + 1, password.size() - 1, kPasswordMask);
  }
  return message;
}

}  // namespace tarlic
