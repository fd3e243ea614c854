#include "access/ZProtocols.h"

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

}  // namespace

std::vector<std::string> ZProtocolNames() {
  std::vector<std::string> names;
  for (const auto& p : kProtocols) names.emplace_back(p.protocol);
  return names;
}

TZConnection::DriverOpener FindZProtocolDriver(std::string_view protocol) {
  for (const auto& p : kProtocols)
    if (SameText(p.protocol, protocol)) return p.open;
  return {};
}

}  // namespace tarlic
