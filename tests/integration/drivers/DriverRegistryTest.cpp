// Every protocol of every registered driver opens a connection of that driver, which reports
// the server kind its registry entry names; what an entry says the driver can do, it does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DriverRows.h"
#include "ScratchDir.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "drivers/DriverRegistry.h"
#include "drivers/firebird/FirebirdConnection.h"
#include "drivers/sqlite/SqliteConnection.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

using driver::DriverEntry;

// How to reach a scratch database through each driver, and how to tell its connections.
struct DriverCase {
  const char* name;
  // The one expected value for three sources: the registry entry, the driver's connection and
  // TZAccess must all give it.
  TServerKind kind;
  // Takes the protocol as an argument so that one row serves every protocol its driver is
  // registered under.
  std::function<std::string(const ScratchDir&, const std::string& protocol)> url;
  std::function<bool(driver::Connection&)> isOwn;
};

// Each registered driver needs a row here, or the first test stops at its name.
const DriverCase kCases[] = {
    {"firebird", skInterbase,
     [](const ScratchDir& dir, const std::string& protocol) {
       return "zdbc:" + protocol + ":///" + dir.File("registry.fdb") +
              "?UID=SYSDBA;PWD=masterkey;create=true";
     },
     [](driver::Connection& c) {
       // The pointer form of the cast yields null for another driver's connection, so a mismatch
       // is a plain false and not an exception.
       return dynamic_cast<driver::firebird::FirebirdConnection*>(&c) != nullptr;
     }},
    {"sqlite", skUnknown,
     [](const ScratchDir& dir, const std::string& protocol) {
       return "zdbc:" + protocol + ":///" + dir.File("registry.db") + "?create=true";
     },
     [](driver::Connection& c) {
       return dynamic_cast<driver::sqlite::SqliteConnection*>(&c) != nullptr;
     }},
};

// Matches by the text of the name; null means that no row fits, so callers assert on the result
// before they use it.
const DriverCase* CaseOf(const DriverEntry& entry) {
  for (const DriverCase& c : kCases)
    if (entry.name == c.name) return &c;
  return nullptr;
}

TEST(DriverRegistryTest, EveryProtocolOpensItsDriverWhichReportsItsServerKind) {
  // With an empty registry the loop below would pass without checking anything.
  ASSERT_FALSE(driver::Drivers().empty());
  for (const DriverEntry& entry : driver::Drivers()) {
    const DriverCase* c = CaseOf(entry);
    ASSERT_NE(c, nullptr) << "no scratch database for the driver " << entry.name;
    EXPECT_EQ(entry.serverKind, c->kind) << entry.name;
    ASSERT_FALSE(entry.protocols.empty()) << entry.name;
    ScratchDir dir;
    for (const std::string& protocol : entry.protocols) {
      SCOPED_TRACE(entry.name + " / " + protocol);
      EXPECT_EQ(protocol, LowerCase(protocol));
      // Compares addresses: the lookup must return the registry's own element, not an equal copy.
      // A protocol listed by two entries would therefore fail for at least one of them.
      EXPECT_EQ(driver::FindDriver(protocol), &entry);
      EXPECT_EQ(driver::FindDriver(UpperCase(protocol)), &entry);

      auto connection = TZAccess::Class()->CreateConnection(c->url(dir, protocol));
      ASSERT_NE(connection, nullptr);
      EXPECT_TRUE(c->isOwn(connection->Driver()));
      EXPECT_EQ(connection->Driver().protocol(), protocol);
      EXPECT_EQ(connection->Driver().serverKind(), c->kind);
      EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), c->kind);
      // Not yet open, the connection has its driver's word for the kind.
      connection->Close();
      EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), c->kind);
    }
  }
}

TEST(DriverRegistryTest, ADriverThatOffersSavepointsRollsBackToOne) {
  for (const DriverEntry& entry : driver::Drivers()) {
    // The flag is tested in one direction only: a driver that does not claim savepoints is
    // skipped, not checked for lacking them.
    if (!entry.can.savepoints) continue;
    const DriverCase* c = CaseOf(entry);
    ASSERT_NE(c, nullptr) << entry.name;
    SCOPED_TRACE(entry.name);
    ScratchDir dir;
    auto connection = TZAccess::Class()->CreateConnection(c->url(dir, entry.protocols.front()));
    driver::Connection& db = connection->Driver();
    ExecSql(db, "create table T (ID integer)");
    // The table is made before the transaction starts, so what the savepoint divides is just the
    // two inserts.
    db.startTransaction();
    ExecSql(db, "insert into T (ID) values (1)");
    ExecSql(db, "savepoint S1");
    ExecSql(db, "insert into T (ID) values (2)");
    // Undoes the insert of 2 but leaves the transaction open with 1 still pending, hence the
    // commit that follows.
    ExecSql(db, "rollback to savepoint S1");
    db.commit();
    // Rows 1 and 2 would mean the savepoint had no effect; no rows, that the whole transaction was
    // undone.
    EXPECT_EQ(QueryRows(db, "select ID from T"), (std::vector<Row>{{Int(1)}}));
  }
}

}  // namespace
}  // namespace tarlic::test
