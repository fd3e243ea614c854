/*
 * Writes and parses ODBC connect strings. One walker, ForEachAttribute, splits a string and hands
 * out each value's bounds as offsets; masking, lookup and the presence test are callbacks on it,
 * so they agree on where a braced value ends. GenericConnectString goes the other way: it starts
 * from the database part and appends login and properties, testing each against the text built so
 * far.
 */
#include "drivers/odbc/OdbcConnectString.h"

#include "util/Strings.h"

namespace tarlic::driver::odbc {

// The value a}b is written as {a}}b}, and an empty one as "key=;" without braces.
void AppendAttribute(std::string& out, std::string_view key, std::string_view value) {
  const bool braces = value.find_first_of(";{}=") != std::string_view::npos ||
                      (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  out.append(key);
  out += '=';
  if (!braces) {
    out.append(value);
  } else {
    out += '{';
    for (const char c : value) {
      out += c;
      if (c == '}') out += '}';
    }
    out += '}';
  }
  out += ';';
}

namespace {

// Calls `visit(key, valueBegin, valueEnd)` for each attribute, the value's bounds taking
// in its braces; stops when `visit` returns true.
template <typename Visit>
void ForEachAttribute(std::string_view connectString, Visit visit) {
  // For "PWD={a;b};UID=u" the first visit gets the bounds 4 and 9: the ";" at 6 lies inside the
  // braces, so the one at 9 ends the value and the next key starts at 10.
  size_t at = 0;
  while (at < connectString.size()) {
    const size_t eq = connectString.find('=', at);
    if (eq == std::string_view::npos) return;
    const std::string_view key = Trim(connectString.substr(at, eq - at));
    // The value: up to the next ";", or a braced value up to its closing "}".
    size_t next = eq + 1;
    while (next < connectString.size() && connectString[next] == ' ') ++next;
    if (next < connectString.size() && connectString[next] == '{') {
      for (++next; next < connectString.size(); ++next) {
        if (connectString[next] != '}') continue;
        // A doubled "}" stands for one within the value; both are stepped over.
        if (next + 1 < connectString.size() && connectString[next + 1] == '}') {
          ++next;
          continue;
        }
        break;
      }
    }
    // An unclosed brace leaves `next` at the end, so the value takes the rest of the string.
    next = connectString.find(';', next);
    const size_t valueEnd = next == std::string_view::npos ? connectString.size() : next;
    if (visit(key, eq + 1, valueEnd)) return;
    if (next == std::string_view::npos) return;
    at = next + 1;
  }
}

}  // namespace

std::string WithoutPasswords(std::string_view connectString) {
  std::string out;
  size_t copied = 0;
  ForEachAttribute(connectString, [&](std::string_view key, size_t begin, size_t end) {
    if (SameText(key, "PWD") || SameText(key, "Password")) {
      out.append(connectString.substr(copied, begin - copied));
      out.append("********");
      // In "UID=u;PWD=x;A=1" the value is 10 to 11: text up to 10 is copied, then the mask, and
      // copying resumes at 11.
      copied = end;
    }
    // Going on to the end masks repeated attributes too.
    return false;
  });
  out.append(connectString.substr(copied));
  return out;
}

bool HasAttribute(std::string_view connectString, std::string_view key) {
  bool found = false;
  ForEachAttribute(connectString, [&](std::string_view k, size_t, size_t) {
    found = SameText(k, key);
    return found;
  });
  return found;
}

bool FindAttribute(std::string_view connectString, std::string_view key, size_t& begin,
                   size_t& end) {
  bool found = false;
  ForEachAttribute(connectString, [&](std::string_view k, size_t valueBegin, size_t valueEnd) {
    // Without a match `begin` and `end` keep the caller's values.
    if (!SameText(k, key)) return false;
    found = true;
    begin = valueBegin;
    end = valueEnd;
    return true;
  });
  return found;
}

bool OwnProperty(std::string_view name) {
  for (std::string_view own : {"uid", "pwd", "username", "password", "user", "codepage"})
    if (SameText(name, own)) return true;
  return false;
}

std::string GenericConnectString(const ConnectParams& params) {
  std::string out;
  if (IsConnectString(params.database)) {
    out = params.database;
    if (!out.empty() && out.back() != ';') out += ';';
  } else {
    AppendAttribute(out, "DSN", params.database);
  }
  if (!params.user.empty() && !HasAttribute(out, "UID")) AppendAttribute(out, "UID", params.user);
  if (!params.password.empty() && !HasAttribute(out, "PWD"))
    AppendAttribute(out, "PWD", params.password);
  // `out` grows during the loop, so of two names differing only in letter case the first wins.
  for (const auto& [name, value] : params.properties)
    if (!OwnProperty(name) && !HasAttribute(out, name)) AppendAttribute(out, name, value);
  return out;
}

}  // namespace tarlic::driver::odbc
