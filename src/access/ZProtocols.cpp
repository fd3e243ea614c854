#include "access/ZProtocols.h"

#include <utility>

#include "drivers/DriverRegistry.h"

namespace tarlic {

std::vector<std::string> ZProtocolNames() {
  std::vector<std::string> names;
  for (const driver::DriverEntry& d : driver::Drivers())
    for (const std::string& protocol : d.protocols) {
      bool listed = false;
      for (const std::string& name : names) listed = listed || name == protocol;
      if (!listed) names.push_back(protocol);
    }
  return names;
}

TZConnection::DriverOpener FindZProtocolDriver(std::string_view protocol) {
  if (const driver::DriverEntry* d = driver::FindDriver(protocol)) return d->open;
  return {};
}

void RegisterZProtocolDriver(std::string protocol, TZConnection::DriverOpener opener) {
  const driver::DriverEntry* served = driver::FindDriver(protocol);
  const TServerKind kind = served ? served->KindBeforeConnect() : skUnknown;
  driver::RegisterDriver(
      {.name = protocol, .protocols = {protocol}, .open = std::move(opener), .serverKind = kind});
}

}  // namespace tarlic
