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

}  // namespace tarlic::test
