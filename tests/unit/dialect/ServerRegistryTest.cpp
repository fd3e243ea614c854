// A server is known in one place: the registry entry of the driver that serves a protocol
// (or lists a dbExpress driver name) names the server kind, and the kind names the dialect.
// Nothing else tells a server from the look of a name.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "ScratchDir.h"
#include "access/DbxAccess.h"
#include "access/ZeosAccess.h"
#include "dialect/Dialect.h"
#include "drivers/DbxDriverFile.h"
#include "drivers/DriverRegistry.h"

namespace tarlic {
namespace {

struct ProtocolCase {
  const char* protocol;
  TServerKind kind;  // what the entry names
  const Dialect* dialect;
  bool knownBeforeConnect;  // false where only the open connection can tell its server
};

const ProtocolCase kProtocols[] = {
    {"interbase-5", skInterbase, &FirebirdDialect(), true},
    {"interbase-6", skInterbase, &FirebirdDialect(), true},
    {"firebird-1.0", skInterbase, &FirebirdDialect(), true},
    {"firebird-1.5", skInterbase, &FirebirdDialect(), true},
    {"firebird-2.0", skInterbase, &FirebirdDialect(), true},
    {"firebird-2.1", skInterbase, &FirebirdDialect(), true},
    {"firebird-2.5", skInterbase, &FirebirdDialect(), true},
    {"firebird-3.0", skInterbase, &FirebirdDialect(), true},
    {"firebird-4.0", skInterbase, &FirebirdDialect(), true},
    {"sqlite", skSQLite, &SqliteDialect(), true},
    {"sqlite-3", skSQLite, &SqliteDialect(), true},
    {"postgresql", skPostgreSQL, &PostgresDialect(), true},
    {"postgresql-7", skPostgreSQL, &PostgresDialect(), true},
    {"postgresql-8", skPostgreSQL, &PostgresDialect(), true},
    {"postgresql-9", skPostgreSQL, &PostgresDialect(), true},
    {"postgresql-16", skPostgreSQL, &PostgresDialect(), true},
    {"mysql", skMySQL, &MysqlDialect(), true},
    {"mysql-4.1", skMySQL, &MysqlDialect(), true},
    {"mysql-5", skMySQL, &MysqlDialect(), true},
    {"mysql-8.0", skMySQL, &MysqlDialect(), true},
    {"mariadb", skMySQL, &MysqlDialect(), true},
    {"mariadb-10.11", skMySQL, &MysqlDialect(), true},
    {"odbc", skUnknown, &NeutralDialect(), false},
    {"odbc_w", skUnknown, &NeutralDialect(), false},
    {"odbc_a", skUnknown, &NeutralDialect(), false},
    {"mssql", skMSSQL, &MssqlDialect(), false},
    {"sybase", skMSSQL, &MssqlDialect(), false},
    {"oracle", skOracle, &OracleDialect(), true},
    {"oracle-9i", skOracle, &OracleDialect(), true},
};

TEST(ServerRegistryTest, EveryBuiltInProtocolReachesItsKindAndDialect) {
  for (const ProtocolCase& c : kProtocols) {
    SCOPED_TRACE(c.protocol);
    const driver::DriverEntry* entry = driver::FindDriver(c.protocol);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->serverKind, c.kind);
    EXPECT_EQ(&DialectFor(entry->serverKind), c.dialect);
    EXPECT_EQ(entry->KindBeforeConnect(), c.knownBeforeConnect ? c.kind : skUnknown);
    // A ZeosLib connection not yet open has its entry's word.
    TZConnection closed;
    closed.Protocol = c.protocol;
    EXPECT_EQ(TZAccess::Class()->GetServerKind(&closed), entry->KindBeforeConnect());
  }
  // A new server's protocols need their line above: every protocol of every entry is there.
  std::set<std::string> listed;
  for (const ProtocolCase& c : kProtocols) listed.insert(c.protocol);
  for (const driver::DriverEntry& entry : driver::Drivers()) {
    for (const std::string& protocol : entry.protocols) {
      if (protocol.ends_with("-*")) continue;  // a version the cases above name
      EXPECT_EQ(listed.count(protocol), 1u) << protocol;
    }
  }
}

// The dbExpress driver names that tell their server by themselves, and those whose server is
// known only from the open connection. The shipped dbxdrivers.ini lets each listed name be
// served by the driver whose entry lists it, so the name and the driver never disagree.
TEST(ServerRegistryTest, DbxDriverNamesReachTheirKindThroughTheRegistry) {
  struct Case {
    const char* driverName;
    TServerKind kind;  // by the name alone, before and after connecting
    const Dialect* dialect;
  } cases[] = {
      {"Interbase", skInterbase, &FirebirdDialect()},
      {"INTERBASE", skInterbase, &FirebirdDialect()},
      {"Oracle", skOracle, &OracleDialect()},
      {"mssql", skMSSQL, &MssqlDialect()},
      {"SQLite", skUnknown, &NeutralDialect()},
      {"PostgreSQL", skUnknown, &NeutralDialect()},
      {"MySQL", skUnknown, &NeutralDialect()},
      {"ODBC", skUnknown, &NeutralDialect()},
      {"Ora", skUnknown, &NeutralDialect()},
      {"Interbase6", skUnknown, &NeutralDialect()},
  };
  const std::string shipped = std::string(TARLIC_SOURCE_DIR) + "/etc/dbxdrivers.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driverName);
    const driver::DriverEntry* entry = driver::FindDbxDriver(c.driverName);
    EXPECT_EQ(entry ? entry->serverKind : skUnknown, c.kind);
    EXPECT_EQ(&DialectFor(c.kind), c.dialect);
    TSQLConnection closed;
    closed.DriverName = c.driverName;
    EXPECT_EQ(TExprAccess::Class()->GetServerKind(&closed), c.kind);
    if (!entry) continue;
    const std::optional<driver::IniParams> section = driver::ReadIniSection(shipped, c.driverName);
    ASSERT_TRUE(section.has_value());
    const std::optional<std::string> protocol = driver::IniValue(*section, "TarlicDriver");
    ASSERT_TRUE(protocol.has_value());
    EXPECT_EQ(driver::FindDriver(*protocol), entry) << *protocol;
  }
}

TEST(ServerRegistryTest, TheSqliteEngineReportsSqlite) {
  test::ScratchDir dir;
  auto connection = TZAccess::Class()->CreateConnection("zdbc:sqlite-3:///" + dir.File("kind.db") +
                                                        "?create=true");
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->Driver().serverKind(), skSQLite);
  EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), skSQLite);
  EXPECT_EQ(&DialectFor(TZAccess::Class()->GetServerKind(connection.get())), &SqliteDialect());
}

}  // namespace
}  // namespace tarlic
