// The protocols the ZeosLib access class serves, each with the driver that opens it: a
// view of the driver registry (drivers/DriverRegistry.h) by protocol name.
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

// Registers a driver of one protocol (letter case ignored) whose server kind, before its
// connections tell their own, is what the driver serving the protocol till now says
// (skUnknown for a new protocol). A protocol registered again, or one that a built-in
// driver serves, is served by the last opener registered for it.
void RegisterZProtocolDriver(std::string protocol, TZConnection::DriverOpener opener);

}  // namespace tarlic
