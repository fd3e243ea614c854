#include "access/ZProtocols.h"

#include <utility>

#include "access/ZeosAccess.h"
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
  const TServerKind kind = TZAccess::ServerKindOfProtocol(protocol);
  driver::RegisterDriver({protocol, {protocol}, std::move(opener), kind, {}});
}

}  // namespace tarlic
