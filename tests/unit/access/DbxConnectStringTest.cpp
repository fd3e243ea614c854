// The dbExpress connect string taken apart, and which strings the dbExpress access class
// takes at all.
#include <gtest/gtest.h>

#include "access/DbxConnectString.h"

namespace tarlic {
namespace {

TEST(DbxConnectStringTest, PartsOfEachForm) {
  struct Case {
    const char* text;
    const char* driver;
    const char* user;
    const char* password;
    const char* database;
    bool accepted;
  } cases[] = {
      // Only the first colon after "://" ends the user: the database keeps a server's colon
      // and a drive letter's.
      {"dbx:ib://SYSDBA:masterkey@srv:C:\\data\\main.gdb", "Interbase", "SYSDBA", "masterkey",
       "srv:C:\\data\\main.gdb", true},
      {"IB://sysdba:pw@/var/db/x.fdb", "Interbase", "sysdba", "pw", "/var/db/x.fdb", true},
      {"DBX:ora://scott:tiger@ORCL", "Oracle", "scott", "tiger", "ORCL", true},
      {"Ora://scott:tiger@dbhost/orclpdb", "Oracle", "scott", "tiger", "dbhost/orclpdb", true},
      {"Oracle://scott:tiger@ORCL", "Oracle", "scott", "tiger", "ORCL", true},
      // An at sign without a colon: the text before it is the password, the user is empty.
      {"MSSQL://secret@srv/master", "MSSQL", "", "secret", "srv/master", true},
      // Only the first at sign ends the password.
      {"PostgreSQL://u:p@w@host/db", "PostgreSQL", "u", "p", "w@host/db", true},
      // Empty user and password protect a database with a colon of its own.
      {"dbx:SQLite://:@C:\\x.db", "SQLite", "", "", "C:\\x.db", true},
      {"SQLite:///tmp/a.db", "SQLite", "", "", "/tmp/a.db", true},
      // A colon and no at sign: the user ends there and the rest is the database.
      {"SQLite://u:/tmp/a.db", "SQLite", "u", "", "/tmp/a.db", true},
      {"dbx:dbx://x", "dbx", "", "", "x", true},
      // Not for this access class: no "://", no driver, a colon in the driver.
      {"ORCL", "", "", "", "", false},
      {"dbx:", "", "", "", "", false},
      {"dbx:://x", "", "", "", "x", false},
      {"://x", "", "", "", "x", false},
      {"zdbc:sqlite-3:///a.db", "zdbc:sqlite-3", "", "", "/a.db", false},
      {"dbx:a:b://u:p@d", "a:b", "u", "p", "d", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DbxConnectString parts = ReadDbxConnectString(c.text);
    EXPECT_EQ(parts.driver, c.driver);
    EXPECT_EQ(parts.user, c.user);
    EXPECT_EQ(parts.password, c.password);
    EXPECT_EQ(parts.database, c.database);
    EXPECT_EQ(IsDbxDriverName(parts.driver), c.accepted);
  }
}

}  // namespace
}  // namespace tarlic
