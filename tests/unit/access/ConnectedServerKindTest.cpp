// A driver in front of several kinds of server (ODBC) knows its server only once connected:
// the connection's own word then decides, not the protocol's name.
#include <gtest/gtest.h>

#include "ScriptedDriver.h"
#include "access/ZeosAccess.h"
#include "drivers/DriverRegistry.h"

namespace tarlic::test {
namespace {

TEST(ConnectedServerKindTest, TheOpenConnectionNamesItsServer) {
  // "oracle-odbc" looks like Oracle's name: only the open connection tells its server.
  auto server = ScriptedServer::Register("oracle-odbc", skMSSQL);
  driver::DriverEntry entry = *driver::FindDriver("oracle-odbc");
  entry.can.serverKindAfterConnect = true;
  driver::RegisterDriver(entry);

  TZConnection closed;
  closed.Protocol = "oracle-odbc";
  EXPECT_EQ(TZAccess::Class()->GetServerKind(&closed), skUnknown);

  auto connection = TZAccess::Class()->CreateConnection("zdbc:oracle-odbc:///DSN");
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->Driver().serverKind(), skMSSQL);
  EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), skMSSQL);
  TZReadOnlyQuery bound(static_cast<TZConnection*>(connection.get()));
  EXPECT_EQ(TZAccess::Class()->GetServerKind(&bound), skMSSQL);
}

TEST(ConnectedServerKindTest, TheDriverRegisteredLastServesAProtocol) {
  auto first = ScriptedServer::Register("twice-1.0", skOracle);
  auto second = ScriptedServer::Register("TWICE-1.0", skMSSQL);
  auto connection = TZAccess::Class()->CreateConnection("zdbc:twice-1.0:///db");
  EXPECT_EQ(first->OpenConnections(), 0);
  EXPECT_EQ(second->OpenConnections(), 1);
  EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), skMSSQL);
}

}  // namespace
}  // namespace tarlic::test
