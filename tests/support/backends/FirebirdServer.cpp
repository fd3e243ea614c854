// Firebird through a server over TCP: the throwaway server that scripts/test.sh starts
// (scripts/fb-server.sh) and names in TARLIC_FB_SERVER ("host:port"), TARLIC_FB_USER and
// TARLIC_FB_PASSWORD. Its databases are files of the test's scratch folder, which the
// server on this machine reaches by their full path.
#include <string>

#include "FirebirdBackend.h"

namespace tarlic::test {
namespace {

class FirebirdServerBackend : public FirebirdBackendBase {
 public:
  std::string Name() const override { return "FirebirdServer"; }

  std::string Unavailable() const override {
    const std::string server = ServerAddress("TARLIC_FB_SERVER");
    if (server.empty()) return "TARLIC_FB_SERVER is not set (scripts/test.sh starts the server)";
    if (server.rfind(':') == std::string::npos) return "TARLIC_FB_SERVER must be host:port";
    return {};
  }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    const std::string server = ServerAddress("TARLIC_FB_SERVER");
    const size_t colon = server.rfind(':');
    driver::ConnectParams params;
    params.protocol = Protocol();
    params.host = server.substr(0, colon);
    params.port = colon == std::string::npos ? 0 : std::stoi(server.substr(colon + 1));
    params.database = dir.File(std::string(name) + ".fdb");
    params.user = ServerAddress("TARLIC_FB_USER");
    params.password = ServerAddress("TARLIC_FB_PASSWORD");
    return params;
  }
};

const RegisterBackend kRegistered{std::make_unique<FirebirdServerBackend>()};

}  // namespace
}  // namespace tarlic::test
