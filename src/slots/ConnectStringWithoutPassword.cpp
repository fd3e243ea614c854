// The connect string as messages show it: the password never reaches a log or a console.
#include <string_view>

#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

bool IsPasswordItem(std::string_view item) {
  const auto eq = item.find('=');
  const std::string_view name = Trim(item.substr(0, eq));
  return SameText(name, "PWD") || SameText(name, "password");
}

// zdbc:protocol://host/database?name=value;...: drop the password items.
std::string ZdbcWithoutPassword(const std::string& s) {
  const auto query = s.find('?');
  if (query == std::string::npos) return s;
  std::string result = s.substr(0, query + 1);
  std::string_view items = std::string_view(s).substr(query + 1);
  bool first = true;
  for (;;) {
    const auto semi = items.find(';');
    const std::string_view item = items.substr(0, semi);
    if (!IsPasswordItem(item)) {
      if (!first) result += ';';
      result += item;
      first = false;
    }
    if (semi == std::string_view::npos) break;
    items.remove_prefix(semi + 1);
  }
  return result;
}

// driver://[user:][password@]database: keep the user and the database.
std::string DriverStringWithoutPassword(const std::string& s, size_t afterScheme) {
  const auto at = s.find('@', afterScheme);
  if (at == std::string::npos) return s;
  const auto colon = s.find(':', afterScheme);
  const size_t passwordStart = (colon != std::string::npos && colon < at) ? colon + 1 : afterScheme;
  return s.substr(0, passwordStart) + s.substr(at);
}

}  // namespace

std::string ConnectStringWithoutPassword(const std::string& connectString) {
  if (StartsWithText(connectString, "zdbc:")) return ZdbcWithoutPassword(connectString);
  const auto scheme = connectString.find("://");
  if (scheme != std::string::npos) return DriverStringWithoutPassword(connectString, scheme + 3);
  return connectString;
}

}  // namespace tarlic
