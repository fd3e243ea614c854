#include "access/ZdbcUrl.h"

#include "access/HidePasswords.h"
#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr std::string_view kPrefix = "zdbc:";

[[noreturn]] void RaiseIncorrectUrl(std::string_view connectString) {
  throw Error("Incorrect connection URL: " + HidePasswords(connectString));
}

// Value of the first property of that name (letter case ignored); empty when absent.
std::string PropertyValue(const std::vector<std::pair<std::string, std::string>>& items,
                          std::string_view name) {
  for (const auto& [key, value] : items)
    if (SameText(key, name)) return value;
  return {};
}

}  // namespace

std::optional<std::string> ZdbcProtocol(std::string_view s) {
  if (!StartsWithText(s, kPrefix)) return std::nullopt;
  s.remove_prefix(kPrefix.size());
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  return std::string(s.substr(0, colon));
}

ZdbcUrl ParseZdbcUrl(std::string_view connectString) {
  ZdbcUrl url;
  std::string_view rest = connectString;
  rest.remove_prefix(kPrefix.size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0) RaiseIncorrectUrl(connectString);
  url.protocol = std::string(rest.substr(0, colon));
  rest.remove_prefix(colon + 1);

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t hostEnd = rest.find_first_of("/:?");
    if (hostEnd == std::string_view::npos) RaiseIncorrectUrl(connectString);
    url.host = std::string(rest.substr(0, hostEnd));
    rest.remove_prefix(hostEnd);
    if (rest.starts_with(':')) {
      rest.remove_prefix(1);
      const size_t portEnd = rest.find_first_of("/?");
      if (portEnd == std::string_view::npos) RaiseIncorrectUrl(connectString);
      const std::string_view port = rest.substr(0, portEnd);
      const auto number = ParseInt32(port);
      if (!number)
        throw ConversionError("'" + std::string(port) + "' is not a valid integer value");
      url.port = *number;
      rest.remove_prefix(portEnd);
    }
    if (!rest.starts_with('/')) RaiseIncorrectUrl(connectString);
    rest.remove_prefix(1);
  }

  const size_t query = rest.find('?');
  url.database = std::string(rest.substr(0, query));
  if (query != std::string_view::npos) {
    std::string_view items = rest.substr(query + 1);
    while (!items.empty()) {
      const size_t semi = items.find(';');
      const std::string_view item = items.substr(0, semi);
      if (!item.empty()) {
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
          url.properties.emplace_back(std::string(item), std::string());
        else
          url.properties.emplace_back(std::string(item.substr(0, eq)),
                                      std::string(item.substr(eq + 1)));
      }
      if (semi == std::string_view::npos) break;
      items.remove_prefix(semi + 1);
    }
  }
  url.user = PropertyValue(url.properties, "UID");
  if (url.user.empty()) url.user = PropertyValue(url.properties, "username");
  url.password = PropertyValue(url.properties, "PWD");
  if (url.password.empty()) url.password = PropertyValue(url.properties, "password");
  return url;
}

}  // namespace tarlic
