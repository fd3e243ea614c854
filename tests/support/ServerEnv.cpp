#include "ServerEnv.h"

#include <cstdlib>
#include <string_view>

namespace tarlic::test {
namespace {

bool FlagSet(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  const std::string_view text(value);
  return !text.empty() && text != "0" && text != "false";
}

}  // namespace

bool ServersRequired() {
  return FlagSet("CI") || FlagSet("TARLIC_REQUIRE_SERVERS");
}

std::string ServerAddress(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

std::string PgServer::Url(const std::string& database) const {
  return "zdbc:postgresql://" + host + ":" + std::to_string(port) + "/" + database +
         "?UID=" + user + ";PWD=" + password;
}

bool PgServerFromEnv(PgServer& into) {
  const std::string host = ServerAddress("TARLIC_PG_HOST");
  if (host.empty()) return false;
  const std::string port = ServerAddress("TARLIC_PG_PORT");
  into.host = host;
  into.port = port.empty() ? 5432 : std::stoi(port);
  into.user = ServerAddress("TARLIC_PG_USER");
  into.password = ServerAddress("TARLIC_PG_PASSWORD");
  into.socketDir = ServerAddress("TARLIC_PG_SOCKET_DIR");
  return true;
}

}  // namespace tarlic::test
