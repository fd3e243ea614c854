// The "zdbc:" connection URL:
//   zdbc:protocol:[//host[:port]/]database[?name=value{;name=value}]
// Every ";" after the "?" ends a property, so no value (a password among them) can hold one;
// a password with ";" goes beside the URL (Connect's user and password, a dbx: string).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarlic {

struct ZdbcUrl {
  std::string protocol;  // as written
  std::string host = "localhost";
  int32_t port = 0;
  std::string database;
  std::string user;
  std::string password;
  std::vector<std::pair<std::string, std::string>> properties;  // all items, in order
};

// The protocol of a string meant for the ZeosLib access class: it begins with "zdbc:"
// (letter case ignored) and a colon ends a non-empty protocol. Nullopt otherwise.
std::optional<std::string> ZdbcProtocol(std::string_view connectString);

// Takes apart a string that ZdbcProtocol accepted. A malformed remainder raises
// "Incorrect connection URL: %s" (the string with its password masked); a port that is no
// integer raises "'%s' is not a valid integer value".
ZdbcUrl ParseZdbcUrl(std::string_view connectString);

}  // namespace tarlic
