/*
 * Looks up a connection property by name; the first match wins, absent reads as empty.
 */
#include "dataset/Driver.h"
#include "util/Strings.h"

namespace tarlic::driver {

std::string ConnectParams::property(std::string_view name) const {
  for (const auto& [key, value] : properties)
    if (SameText(key, name)) return value;
  return {};
}

}  // namespace tarlic::driver
