// SQLite: a database file of the test's scratch folder, opened by the program's own engine.
#include "Backend.h"

namespace tarlic::test {
namespace {

class SqliteBackend : public Backend {
 public:
  std::string Name() const override { return "Sqlite"; }
  std::string DriverName() const override { return "sqlite"; }
  std::string Protocol() const override { return "sqlite-3"; }
  TServerKind Kind() const override { return skSQLite; }
  const TypeNames& Types() const override {
    static const TypeNames types{.floating = "DOUBLE"};
    return types;
  }
  bool Embedded() const override { return true; }
  bool ChecksTextLength() const override { return false; }
  bool TellsMissingTables() const override { return false; }
  std::string Unquoted(std::string_view name) const override { return std::string(name); }

  driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const override {
    driver::ConnectParams params;
    params.protocol = Protocol();
    params.database = dir.File(std::string(name) + ".db");
    return params;
  }
};

const RegisterBackend kRegistered{std::make_unique<SqliteBackend>()};

}  // namespace
}  // namespace tarlic::test
