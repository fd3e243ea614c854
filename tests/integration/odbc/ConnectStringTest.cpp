// How a generic ODBC URL becomes the connect string the driver manager is given (and, for
// MySQL, the one that asks for found rows), and how the driver's name for its server becomes
// the server kind: tables of cases, no driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/odbc/OdbcConnectString.h"
#include "drivers/odbc/OdbcFoundRows.h"
#include "drivers/odbc/OdbcServerKind.h"

namespace tarlic::driver::odbc {
namespace {

struct ConnectCase {
  const char* what;
  std::string database;
  std::string user;
  std::string password;
  std::vector<std::pair<std::string, std::string>> properties;
  std::string expected;
};

TEST(OdbcConnectStringTest, UrlPartsBecomeAttributesThatNoValueCanBreakOutOf) {
  const std::vector<ConnectCase> cases = {
      {"a data source name", "sales", "", "", {}, "DSN=sales;"},
      {"a data source with a login",
       "sales",
       "scott",
       "tiger",
       {},
       "DSN=sales;UID=scott;PWD=tiger;"},
      {"a connect string is kept as written",
       "Driver={PostgreSQL Unicode};Server=db",
       "",
       "",
       {},
       "Driver={PostgreSQL Unicode};Server=db;"},
      {"a password with ; and = cannot add an attribute",
       "sales",
       "u",
       "a;DSN=other=",
       {},
       "DSN=sales;UID=u;PWD={a;DSN=other=};"},
      {"a closing brace in a value is doubled",
       "sales",
       "u",
       "x}y;",
       {},
       "DSN=sales;UID=u;PWD={x}}y;};"},
      {"blanks at a value's ends are kept", "sales", " u ", "", {}, "DSN=sales;UID={ u };"},
      {"the string's own login wins over the URL's",
       "DSN=a;UID=inside;PWD=p",
       "outside",
       "q",
       {},
       "DSN=a;UID=inside;PWD=p;"},
      {"properties follow; the login's and codepage are not repeated",
       "sales",
       "u",
       "p",
       {{"UID", "u"}, {"PWD", "p"}, {"codepage", "win1251"}, {"BoolsAsChar", "0"}},
       "DSN=sales;UID=u;PWD=p;BoolsAsChar=0;"},
      {"a property the string names already is left to the string",
       "Driver=x;Port=5432",
       "",
       "",
       {{"port", "1"}},
       "Driver=x;Port=5432;"},
      {"a braced value holding ;Port= is not taken for the attribute",
       "Driver=x;Pwd={a;Port=1}",
       "",
       "",
       {{"Port", "7"}},
       "Driver=x;Pwd={a;Port=1};Port=7;"},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectParams params;
    params.protocol = "odbc";
    params.database = c.database;
    params.user = c.user;
    params.password = c.password;
    params.properties = c.properties;
    EXPECT_EQ(GenericConnectString(params), c.expected);
  }
}

TEST(OdbcConnectStringTest, MessagesShowAConnectStringWithItsPasswordsMasked) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DSN=a;UID=u;PWD=secret;", "DSN=a;UID=u;PWD=********;"},
      {"Driver=x;pwd={se;cr}}et};Port=1", "Driver=x;pwd=********;Port=1"},
      {"Driver=x;Password = secret", "Driver=x;Password =********"},
      {"DSN=a", "DSN=a"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(WithoutPasswords(text), shown) << text;
}

// A MySQL connection asks for the rows an update finds (OPTION bit 2), keeping the other
// flags the string or its data source sets.
TEST(OdbcConnectStringTest, MysqlConnectionsAskForFoundRows) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Driver=x;Server=h", "Driver=x;Server=h;OPTION=2;"},
      {"Driver=x;option=1;Server=h", "Driver=x;option=3;Server=h"},
      {"Driver=x;Options = {8}", "Driver=x;Options =10"},
      {"Driver=x;OPTION=3", ""},
      {"Driver=x;Option=66", ""},
      // A data source without an OPTION of its own (or none of that name).
      {"DSN=NoSuchSourceHere;UID=u", "DSN=NoSuchSourceHere;UID=u;OPTION=2;"},
  };
  for (const auto& [text, expected] : cases) {
    std::string out;
    EXPECT_EQ(WithFoundRows(text, out), !expected.empty()) << text;
    if (!expected.empty()) {
      EXPECT_EQ(out, expected) << text;
    }
  }
}

TEST(OdbcServerKindTest, TheDriversNameForItsServerGivesTheKind) {
  const std::vector<std::pair<const char*, TServerKind>> cases = {
      {"Microsoft SQL Server", skMSSQL},
      {"Oracle", skOracle},
      {"Firebird", skInterbase},
      {"Firebird/InterBase(r)", skInterbase},
      {"InterBase", skInterbase},
      {"PostgreSQL", skPostgreSQL},
      {"MySQL", skMySQL},
      {"MariaDB", skMySQL},
      {"SQLite", skSQLite},
      // Sybase's servers: their catalogue is not Microsoft's.
      {"SQL Server", skUnknown},
      {"Adaptive Server Enterprise", skUnknown},
      {"", skUnknown},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ServerKindOfDbmsName(name), kind) << name;
}

}  // namespace
}  // namespace tarlic::driver::odbc
