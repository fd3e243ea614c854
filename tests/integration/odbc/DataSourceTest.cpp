// A connection by data source name (odbc.ini), as a script writes it: the server kind
// comes from the driver once connected, whatever the URL said.
#include <gtest/gtest.h>

#include <string>

#include "DriverRows.h"
#include "ServerEnv.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

TEST(OdbcDataSourceTest, ADataSourceByNameConnectsAndLearnsItsServer) {
  const std::string dsn = ServerAddress("TARLIC_ODBC_SQLITE_DSN");
  if (dsn.empty()) {
    if (ServersRequired()) FAIL() << "TARLIC_ODBC_SQLITE_DSN is not set, and drivers are required";
    GTEST_SKIP() << "TARLIC_ODBC_SQLITE_DSN is not set (scripts/odbc-setup.sh defines it)";
  }
  auto connection = TZAccess::Class()->CreateConnection("zdbc:odbc:///" + dsn);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(TZAccess::Class()->GetServerKind(connection.get()), skSQLite);
  driver::Connection& db = connection->Driver();
  ExecSql(db, "drop table if exists DSN_T");
  ExecSql(db, "create table DSN_T (ID integer, NAME varchar(10))");
  ExecSql(db, "insert into DSN_T (ID, NAME) values (?, ?)", {Int(1), Text("ä")});
  EXPECT_EQ(QueryRows(db, "select ID, NAME from DSN_T"), (std::vector<Row>{{Int(1), Text("ä")}}));

  // A name no odbc.ini defines is the driver manager's refusal, naming the source.
  try {
    TZAccess::Class()->CreateConnection("zdbc:odbc:///NoSuchSource?UID=u;PWD=Secret-123");
    FAIL() << "connected to a source nobody defined";
  } catch (const DatabaseError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("cannot connect to the ODBC data source \"NoSuchSource\""), std::string::npos)
        << m;
    EXPECT_EQ(m.find("Secret-123"), std::string::npos) << m;
    EXPECT_EQ(e.scope(), FailureScope::Object);
  }
}

}  // namespace
}  // namespace tarlic::test
