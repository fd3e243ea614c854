/*
 * Keeps the registry of backends and makes, reaches and drops the databases tests run on.
 * Registrars fill the registry during static initialisation, one list owning the backends and the
 * other ordering them for lookups. A backend's parameters become a TestDatabase, which opens
 * connections through the driver registry and runs its drop callback, if it has one, when
 * destroyed.
 */
#include "Backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

#include "drivers/DriverRegistry.h"
#include "util/Strings.h"

namespace tarlic::test {

namespace {

// A function's static is built on its first call, so registrars in other source files can use the
// list whatever the order of static initialisation.
std::vector<std::unique_ptr<Backend>>& Owned() {
  static std::vector<std::unique_ptr<Backend>> backends;
  return backends;
}

std::vector<const Backend*>& Sorted() {
  static std::vector<const Backend*> backends;
  return backends;
}

}  // namespace

TestDatabase::TestDatabase(driver::ConnectParams params, std::function<void()> drop)
    : params_(std::move(params)), drop_(std::move(drop)) {}

TestDatabase::~TestDatabase() {
  // Databases made by the default Create have no callback, so their files are left to the scratch
  // folder.
  if (!drop_) return;
  try {
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // recorded as a failure of the test instead.
    drop_();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the test database " << params_.database << " was not dropped: " << e.what();
  }
}

std::string TestDatabase::Url(std::string_view extra) const {
  return ZdbcUrlOf(params_, extra);
}

std::unique_ptr<driver::Connection> TestDatabase::Connect(
    std::vector<std::pair<std::string, std::string>> extra) const {
  const driver::DriverEntry* entry = driver::FindDriver(params_.protocol);
  if (entry == nullptr) throw std::runtime_error("no driver serves " + params_.protocol);
  // Works on a copy, so the extra properties last for this one connection and follow those the
  // database already has.
  driver::ConnectParams params = params_;
  for (auto& property : extra) params.properties.push_back(std::move(property));
  return entry->open(params);
}

std::string Backend::Unquoted(std::string_view name) const {
  return UpperCase(name);
}

std::unique_ptr<TestDatabase> Backend::Create(const ScratchDir& dir, std::string_view name) const {
  auto db = std::make_unique<TestDatabase>(Params(dir, name));
  // The returned connection is a temporary, destroyed at the end of this statement, so the
  // database is made but not held open when the caller gets it.
  db->Connect({{"create", "true"}});
  return db;
}

const std::vector<const Backend*>& Backends() {
  return Sorted();
}

std::vector<const Backend*> BackendsOfDriver(std::string_view driver) {
  std::vector<const Backend*> found;
  for (const Backend* backend : Backends())
    if (backend->DriverName() == driver) found.push_back(backend);
  return found;
}

const Backend& BackendNamed(std::string_view name) {
  for (const Backend* backend : Backends())
    if (backend->Name() == name) return *backend;
  throw std::runtime_error("no backend is called " + std::string(name));
}

RegisterBackend::RegisterBackend(std::unique_ptr<Backend> backend) {
  std::vector<const Backend*>& sorted = Sorted();
  // Finds the first backend with a greater name and inserts before it, which keeps the list
  // sorted: "Firebird" goes ahead of "FirebirdServer" and "Mariadb".
  const auto at = std::find_if(sorted.begin(), sorted.end(),
                               [&](const Backend* b) { return b->Name() > backend->Name(); });
  // The plain pointer must be taken before the move below, which leaves `backend` null. The object
  // itself stays where it is, so the pointer remains good.
  sorted.insert(at, backend.get());
  Owned().push_back(std::move(backend));
}

double DoubleKept(double value, int digits) {
  // Seventeen significant digits are enough to restore any double exactly, so nothing is cut.
  if (digits >= 17) return value;
  // "-d.ddd...e+XXX" with more digits than wanted, cut after the wanted ones.
  char text[64];
  std::snprintf(text, sizeof text, "%.30e", value);
  std::string cut(text);
  const size_t point = cut.find('.'), exponent = cut.find('e');
  // Infinity and NaN print without a point or exponent and are returned unchanged.
  if (point == std::string::npos || exponent == std::string::npos) return value;
  // One digit stands before the point, so the point's own place makes up for it: -123.456 with 4
  // digits prints as "-1.23456...e+02", keeps 2 + 4 characters, "-1.234", and with its exponent
  // reads back as -123.4.
  cut = cut.substr(0, point + static_cast<size_t>(digits)) + cut.substr(exponent);
  return std::strtod(cut.c_str(), nullptr);
}

std::string ZdbcUrlOf(const driver::ConnectParams& params, std::string_view extra) {
  std::string url = "zdbc:" + params.protocol + "://" + params.host;
  if (params.port != 0) url += ":" + std::to_string(params.port);
  url += "/" + params.database;
  std::string properties;
  // The first item opens the list with "?" and later ones follow ";", so user "u" and property
  // create=true give "?UID=u;create=true".
  const auto add = [&](std::string_view item) {
    properties += properties.empty() ? "?" : ";";
    properties += item;
  };
  if (!params.user.empty()) add("UID=" + params.user);
  if (!params.password.empty()) add("PWD=" + params.password);
  for (const auto& [name, value] : params.properties) add(name + "=" + value);
  if (!extra.empty()) add(extra);
  return url + properties;
}

std::string BackendTestName(const ::testing::TestParamInfo<const Backend*>& info) {
  return info.param->Name();
}

std::string PgDatabaseName(const ScratchDir& dir, std::string_view tag, std::string_view name) {
  return dir.path().filename().string() + std::string(tag) + std::string(name);
}

// A folder "tarlic-test-AbC123" with tag "_" and name "main" gives "tarlic_test_AbC123_main".
std::string MyDatabaseName(const ScratchDir& dir, std::string_view tag, std::string_view name) {
  std::string database = PgDatabaseName(dir, tag, name);
  std::replace(database.begin(), database.end(), '-', '_');
  return database;
}

std::unique_ptr<TestDatabase> CreatePgTestDatabase(const std::string& database,
                                                   driver::ConnectParams params) {
  PgServer server;
  PgServerFromEnv(server);
  CreatePgDatabase(server, database);
  // The callback holds copies of the server and the name, since it runs long after this function
  // has returned. It is attached only once creation has succeeded, so a failed creation drops
  // nothing.
  return std::make_unique<TestDatabase>(std::move(params),
                                        [server, database] { DropPgDatabase(server, database); });
}

std::unique_ptr<TestDatabase> CreateMyTestDatabase(const std::string& database,
                                                   driver::ConnectParams params) {
  MyServer server;
  MyServerFromEnv(server);
  CreateMyDatabase(server, database);
  return std::make_unique<TestDatabase>(std::move(params),
                                        [server, database] { DropMyDatabase(server, database); });
}

}  // namespace tarlic::test
