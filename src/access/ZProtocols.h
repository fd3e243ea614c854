// The protocols the ZeosLib access class serves, each with the driver that opens it. A
// protocol is listed only while its driver is built in or registered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dataset/ZConnection.h"

namespace tarlic {

// Every supported protocol name, in lower case.
std::vector<std::string> ZProtocolNames();

// The opener of the driver serving `protocol` (letter case ignored); empty when none does.
TZConnection::DriverOpener FindZProtocolDriver(std::string_view protocol);

// Adds a protocol served by a driver that is not built in (letter case ignored). A protocol
// registered again, or one that a built-in driver serves, is served by the last opener
// registered for it.
void RegisterZProtocolDriver(std::string protocol, TZConnection::DriverOpener opener);

}  // namespace tarlic
