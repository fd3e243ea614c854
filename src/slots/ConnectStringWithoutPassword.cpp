// The connect string as messages show it: the password never reaches a log or a console.
#include <string_view>

#include "access/ZdbcUrl.h"
#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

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
  if (StartsWithText(connectString, "zdbc:")) return ZdbcUrlWithoutPassword(connectString);
  const auto scheme = connectString.find("://");
  if (scheme != std::string::npos) return DriverStringWithoutPassword(connectString, scheme + 3);
  return connectString;
}

}  // namespace tarlic
