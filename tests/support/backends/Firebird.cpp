// Firebird embedded: a database file of the test's scratch folder, opened by the engine in
// the test's own process, which holds the file while a connection is open.
#include "FirebirdBackend.h"

namespace tarlic::test {
namespace {

class FirebirdBackend : public FirebirdBackendBase {
 public:
  std::string Name() const override { return "Firebird"; }
  bool Embedded() const override { return true; }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    driver::ConnectParams params;
    params.protocol = Protocol();
    params.database = dir.File(std::string(name) + ".fdb");
    params.user = "SYSDBA";
    // The embedded engine checks no password; a log must never show it all the same.
    params.password = "embedded-not-a-secret";
    return params;
  }
};

const RegisterBackend kRegistered{std::make_unique<FirebirdBackend>()};

}  // namespace
}  // namespace tarlic::test
