#include "access/ZProtocols.h"

#include <utility>

#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/sqlite/SqliteDriver.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

struct ProtocolDriver {
  const char* protocol;
  std::unique_ptr<driver::Connection> (*open)(const driver::ConnectParams&);
};

// The Interbase and Firebird client versions ZeosLib names all reach the one Firebird client
// library; the server decides what it accepts.
constexpr ProtocolDriver kProtocols[] = {
    {"interbase-5", &driver::OpenFirebirdConnection},
    {"interbase-6", &driver::OpenFirebirdConnection},
    {"firebird-1.0", &driver::OpenFirebirdConnection},
    {"firebird-1.5", &driver::OpenFirebirdConnection},
    {"firebird-2.0", &driver::OpenFirebirdConnection},
    {"firebird-2.1", &driver::OpenFirebirdConnection},
    {"firebird-2.5", &driver::OpenFirebirdConnection},
    {"firebird-3.0", &driver::OpenFirebirdConnection},
    {"firebird-4.0", &driver::OpenFirebirdConnection},
    {"sqlite", &driver::OpenSqliteConnection},
    {"sqlite-3", &driver::OpenSqliteConnection},
};

struct RegisteredDriver {
  std::string protocol;  // lower case
  TZConnection::DriverOpener open;
};

// Registrations happen at start-up (or in a test before it connects), never while a
// connection is being opened.
std::vector<RegisteredDriver>& Registered() {
  static std::vector<RegisteredDriver> drivers;
  return drivers;
}

RegisteredDriver* FindRegistered(std::string_view protocol) {
  for (RegisteredDriver& d : Registered())
    if (SameText(d.protocol, protocol)) return &d;
  return nullptr;
}

}  // namespace

std::vector<std::string> ZProtocolNames() {
  std::vector<std::string> names;
  for (const auto& p : kProtocols) names.emplace_back(p.protocol);
  for (const RegisteredDriver& d : Registered()) {
    bool listed = false;
    for (const std::string& name : names) listed = listed || name == d.protocol;
    if (!listed) names.push_back(d.protocol);
  }
  return names;
}

TZConnection::DriverOpener FindZProtocolDriver(std::string_view protocol) {
  if (const RegisteredDriver* d = FindRegistered(protocol)) return d->open;
  for (const auto& p : kProtocols)
    if (SameText(p.protocol, protocol)) return p.open;
  return {};
}

void RegisterZProtocolDriver(std::string protocol, TZConnection::DriverOpener opener) {
  protocol = LowerCase(protocol);
  if (RegisteredDriver* d = FindRegistered(protocol)) {
    d->open = std::move(opener);
    return;
  }
  Registered().push_back({std::move(protocol), std::move(opener)});
}

}  // namespace tarlic
