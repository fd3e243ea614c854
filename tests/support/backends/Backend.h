// A backend context: everything a test needs to know of one way of reaching a database
// (a driver, embedded or through a server), so that the shared suites are written once and
// run on every backend.
//
// How to add a backend (a new driver, or another way to reach a server):
//  1. Add one file to tests/support/backends/, e.g. Postgres.cpp. In it, subclass Backend
//     and give
//       - Name():       a word for test names ("Postgres"), unique among the backends;
//       - DriverName(): the driver registry entry it runs (DriverEntry::name);
//       - Protocol():   the protocol a "zdbc:" URL names for it;
//       - Kind():       the server kind its connections report;
//       - Types():      its column types for CREATE TABLE (TypeNames below: the common
//                       names, changed where the server names a type otherwise);
//       - Unavailable(): empty when it can run here, otherwise why not (e.g. a server
//                        address missing from the environment; see ServerEnv.h);
//       - Params(dir, name): where the test's database `name` is;
//       - Create(dir, name): makes that database, empty, and drops it again when the
//                        returned TestDatabase goes (the default opens Params with
//                        create=true, which suits file databases);
//       - where they differ from the defaults: Embedded(), ChecksTextLength(),
//         TellsMissingTables(), Unquoted(), DoubleDigits(), ChecksValueTypes();
//       - Catalog(): where its server has triggers, foreign keys and generators that the
//                    program switches and synchronises, the DDL and catalogue queries of
//                    CatalogHooks.h (one file per server, e.g. PostgresCatalog.cpp).
//  2. Register it at namespace scope in that file:
//       const RegisterBackend kRegistered{std::make_unique<MyBackend>()};
//     The files of this folder are linked into the test executables as objects, so the
//     registrar runs without anything referring to it.
// Nothing else changes: tests/conformance instantiates its suites over Backends(), and its
// BackendRegistryTest fails while a registered driver has no backend here.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CatalogHooks.h"
#include "ScratchDir.h"
#include "ServerEnv.h"
#include "dataset/Driver.h"
#include "dataset/ServerKind.h"

namespace tarlic::test {

// Column types as the backend declares them in CREATE TABLE; a backend changes those its
// server names otherwise.
struct TypeNames {
  std::string smallInt = "SMALLINT";
  std::string integer = "INTEGER";
  std::string bigInt = "BIGINT";
  std::string floating = "DOUBLE PRECISION";
  std::string money = "NUMERIC(18,4)";  // 18 digits, 4 of them after the point
  std::string date = "DATE";
  std::string time = "TIME";
  std::string timestamp = "TIMESTAMP";
  std::string text = "VARCHAR(40)";  // 40 characters, any Unicode character
  // 40 characters in a one-byte character set where there is one.
  std::string oneByteText = "VARCHAR(40)";
  std::string textBlob = "TEXT";    // unbounded text
  std::string binaryBlob = "BLOB";  // unbounded bytes
  std::string boolean = "BOOLEAN";
};

// One database made for one test. A file database stays in the test's scratch folder; a
// server database is dropped when this goes, so it must outlive the connections to it.
class TestDatabase {
 public:
  explicit TestDatabase(driver::ConnectParams params, std::function<void()> drop = {});
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const driver::ConnectParams& Params() const { return params_; }
  // The "zdbc:" URL of the database, with `extra` ("name=value;...") added to its properties.
  std::string Url(std::string_view extra = {}) const;
  // A new connection through the driver the registry gives for the protocol.
  std::unique_ptr<driver::Connection> Connect(
      std::vector<std::pair<std::string, std::string>> extra = {}) const;

 private:
  driver::ConnectParams params_;
  std::function<void()> drop_;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual std::string Name() const = 0;
  virtual std::string DriverName() const = 0;
  virtual std::string Protocol() const = 0;
  virtual TServerKind Kind() const = 0;
  virtual const TypeNames& Types() const = 0;
  // Empty when the backend can run in this environment; otherwise the reason it cannot.
  virtual std::string Unavailable() const { return {}; }
  // Whether its database is a file that one process holds at a time (an embedded engine):
  // the test closes its own connections before the tarlic executable opens it.
  virtual bool Embedded() const { return false; }
  // Whether a text longer than its column's declared length is refused (SQLite keeps it).
  virtual bool ChecksTextLength() const { return true; }
  // How the server's catalogue spells a name written without quotes: in upper case, as the
  // SQL standard folds it, unless the server keeps it as written (SQLite) or folds it to
  // lower case (PostgreSQL).
  virtual std::string Unquoted(std::string_view name) const;
  // Whether a statement on a missing table fails as the object's failure rather than the
  // row's (SQLite reports it with the same code as any other statement it cannot prepare).
  virtual bool TellsMissingTables() const { return true; }
  // How many significant digits of a double come back: all of them, unless the driver hands
  // doubles out as shorter text (the SQLite ODBC driver writes 15).
  virtual int DoubleDigits() const { return 17; }
  // Whether a value that does not fit its column's type (text in an INTEGER column) is
  // refused. SQLite keeps it; the program's own SQLite driver refuses it, knowing each
  // placeholder's column, which the SQLite ODBC driver does not tell.
  virtual bool ChecksValueTypes() const { return true; }
  // The DDL and catalogue queries of the shared catalogue suite, or none where the server has
  // no catalogue of triggers, foreign keys and generators that the program switches.
  virtual const CatalogHooks* Catalog() const { return nullptr; }

  // Where the database `name` (a plain word, unique within the test) of the test that owns
  // `dir` is.
  virtual driver::ConnectParams Params(const ScratchDir& dir, std::string_view name) const = 0;
  // Makes that database, empty.
  virtual std::unique_ptr<TestDatabase> Create(const ScratchDir& dir, std::string_view name) const;
};

// Every registered backend, in name order.
const std::vector<const Backend*>& Backends();
// The backends that run the driver `driver` (DriverEntry::name), for a suite of that
// driver's own behaviour.
std::vector<const Backend*> BackendsOfDriver(std::string_view driver);
// The backend called `name`; raises when there is none.
const Backend& BackendNamed(std::string_view name);

// Registers a backend when the program starts; see the top of this file.
class RegisterBackend {
 public:
  explicit RegisterBackend(std::unique_ptr<Backend> backend);
};

// `value` cut toward zero to `digits` significant digits: the double that a backend of
// DoubleDigits() == `digits` gives back as it was stored.
double DoubleKept(double value, int digits);

// The "zdbc:" URL that reaches `params`: zdbc:protocol://host[:port]/database?props. A
// database without a host begins with "/" after the empty host (four slashes in all).
std::string ZdbcUrlOf(const driver::ConnectParams& params, std::string_view extra = {});

// The database `name` of the test that owns `dir` on the throwaway PostgreSQL or MariaDB
// server, for the backend that keeps its databases apart by `tag`: named after the scratch
// folder, and so unique on the server while the folder exists, as its name
// ("tarlic-test-XXXXXX", letter case and all) is on this machine. For MariaDB with "_" for
// "-", so that the name is a plain word in the statements a move writes.
std::string PgDatabaseName(const ScratchDir& dir, std::string_view tag, std::string_view name);
std::string MyDatabaseName(const ScratchDir& dir, std::string_view tag, std::string_view name);
// Creates that database on the server the environment names, empty; it is dropped when the
// returned TestDatabase, which reaches it by `params`, goes.
std::unique_ptr<TestDatabase> CreatePgTestDatabase(const std::string& database,
                                                   driver::ConnectParams params);
std::unique_ptr<TestDatabase> CreateMyTestDatabase(const std::string& database,
                                                   driver::ConnectParams params);

// For INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(Backends()), BackendTestName).
std::string BackendTestName(const ::testing::TestParamInfo<const Backend*>& info);

}  // namespace tarlic::test

// In a fixture's SetUp or a test body: skips the test when the backend cannot run here, or
// fails it when servers are required (CI, TARLIC_REQUIRE_SERVERS).
#define TARLIC_REQUIRE_BACKEND(backend)                                             \
  do {                                                                              \
    const std::string tarlic_why_ = (backend).Unavailable();                        \
    if (!tarlic_why_.empty()) {                                                     \
      if (::tarlic::test::ServersRequired())                                        \
        FAIL() << (backend).Name() << ": " << tarlic_why_                           \
               << ", and servers are required here (CI or TARLIC_REQUIRE_SERVERS)"; \
      GTEST_SKIP() << (backend).Name() << ": " << tarlic_why_;                      \
    }                                                                               \
  } while (false)

namespace tarlic::test {

// The base of a suite run on every backend: the backend is the parameter, its availability
// is checked first, and dir_ is the test's scratch folder.
class BackendTest : public ::testing::TestWithParam<const Backend*> {
 protected:
  void SetUp() override { TARLIC_REQUIRE_BACKEND(B()); }
  // False once the test is skipped (the backend cannot run here) or has failed fatally: a
  // fixture's SetUp that calls this class's first stops there.
  static bool Ready() { return !IsSkipped() && !HasFatalFailure(); }
  const Backend& B() const { return *GetParam(); }
  const TypeNames& Types() const { return B().Types(); }
  std::unique_ptr<TestDatabase> CreateDb(std::string_view name) const {
    return B().Create(dir_, name);
  }

  ScratchDir dir_;
};

}  // namespace tarlic::test
