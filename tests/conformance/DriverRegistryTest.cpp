// Every registered driver has a backend context, so that this suite runs on it; every
// protocol of a backend's driver opens a connection of that driver, which reports the
// server kind the backend expects; what a registry entry says the driver can do, it does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "Backend.h"
#include "DriverRows.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "drivers/DriverRegistry.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

using driver::DriverEntry;

TEST(BackendRegistryTest, EveryRegisteredDriverHasABackend) {
  ASSERT_FALSE(driver::Drivers().empty());
  for (const DriverEntry& entry : driver::Drivers()) {
    bool found = false;
    for (const Backend* backend : Backends()) found = found || backend->DriverName() == entry.name;
    EXPECT_TRUE(found) << "the driver " << entry.name
                       << " has no backend context: add one to tests/support/backends "
                          "(see Backend.h) so that the conformance suite runs on it";
  }
}

TEST(BackendRegistryTest, EveryBackendRunsTheDriverThatServesItsProtocol) {
  ASSERT_FALSE(Backends().empty());
  for (const Backend* backend : Backends()) {
    const DriverEntry* entry = driver::FindDriver(backend->Protocol());
    ASSERT_NE(entry, nullptr) << backend->Name() << ": nothing serves " << backend->Protocol();
    EXPECT_EQ(entry->name, backend->DriverName()) << backend->Name();
    EXPECT_EQ(BackendNamed(backend->Name()).Protocol(), backend->Protocol());
  }
}

class DriverRegistryTest : public BackendTest {
 protected:
  const DriverEntry& Entry() const { return *driver::FindDriver(B().Protocol()); }
};

TEST_P(DriverRegistryTest, EveryProtocolOpensItsDriverWhichReportsItsServerKind) {
  const DriverEntry& entry = Entry();
  if (!entry.can.serverKindAfterConnect) {
    EXPECT_EQ(entry.serverKind, B().Kind());
  }
  ASSERT_FALSE(entry.protocols.empty());
  auto database = CreateDb("registry");
  // The class of connection the driver's own opener makes.
  auto own = entry.open(database->Params());
  const std::type_info& ownType = typeid(*own);
  own.reset();
  for (const std::string& protocol : entry.protocols) {
    SCOPED_TRACE(protocol);
    EXPECT_EQ(protocol, LowerCase(protocol));
    EXPECT_EQ(driver::FindDriver(protocol), &entry);
    EXPECT_EQ(driver::FindDriver(UpperCase(protocol)), &entry);

    driver::ConnectParams params = database->Params();
    params.protocol = protocol;
    auto connection = TZAccess::Class()->CreateConnection(ZdbcUrlOf(params));
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(typeid(connection->Driver()) == ownType);
    EXPECT_EQ(connection->Driver().protocol(), protocol);
    EXPECT_EQ(connection->Driver().serverKind(), B().Kind());
    EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), B().Kind());
    // Not yet open, the connection has its driver's word for the kind.
    connection->Close();
    EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), entry.serverKind);
  }
}

TEST_P(DriverRegistryTest, ADriverThatOffersSavepointsRollsBackToOne) {
  if (!Entry().can.savepoints) GTEST_SKIP() << Entry().name << " offers no savepoints";
  auto database = CreateDb("savepoints");
  auto connection = TZAccess::Class()->CreateConnection(database->Url());
  driver::Connection& db = connection->Driver();
  ExecSql(db, "create table T (ID integer)");
  db.startTransaction();
  ExecSql(db, "insert into T (ID) values (1)");
  ExecSql(db, "savepoint S1");
  ExecSql(db, "insert into T (ID) values (2)");
  ExecSql(db, "rollback to savepoint S1");
  db.commit();
  EXPECT_EQ(QueryRows(db, "select ID from T"), (std::vector<Row>{{Int(1)}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverRegistryTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
