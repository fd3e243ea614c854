#include <gtest/gtest.h>

#include <string>

#include "access/ZdbcUrl.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"

namespace tarlic {
namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

// The prefix matches in either letter case, but the protocol comes back as written:
// "ZDBC:SQLite-3:a.db" gives "SQLite-3". What follows the second colon plays no part, so
// "zdbc:foo:" is enough.
TEST(ZdbcUrlTest, ProtocolIsRecognisedOnlyWithPrefixAndColon) {
  struct Case {
    const char* s;
    std::optional<std::string> protocol;
  } cases[] = {
      {"zdbc:firebird-2.0://h/db", "firebird-2.0"},
      {"ZDBC:SQLite-3:a.db", "SQLite-3"},
      {"zdbc:foo:", "foo"},
      {"zdbc:firebird-2.0", std::nullopt},  // no colon after the protocol
      {"zdbc::db", std::nullopt},           // empty protocol
      {"zdbc", std::nullopt},
      {"ib://user:pw@srv:c:\\db.gdb", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ZdbcProtocol(c.s), c.protocol) << c.s;
}

// One slash after the host part is a separator and not part of the database. Four slashes thus
// give an empty host and "/srv/db/main.fdb", three give the relative "a.db". Only a URL without
// "//" gets the host "localhost"; an empty host after "//" stays empty.
TEST(ZdbcUrlTest, PartsOfWellFormedUrls) {
  struct Case {
    const char* s;
    const char* host;
    // 0 stands for a port that is not given and for an explicit ":0" alike.
    int32_t port;
    const char* database;
    const char* user;
    const char* password;
  } cases[] = {
      {"zdbc:firebird-3.0://dbhost:3051/C:\\data\\main.gdb?UID=SYSDBA;PWD=pw", "dbhost", 3051,
       "C:\\data\\main.gdb", "SYSDBA", "pw"},
      {"zdbc:firebird-3.0:////srv/db/main.fdb?UID=a;PWD=b", "", 0, "/srv/db/main.fdb", "a", "b"},
      {"zdbc:sqlite-3:///a.db", "", 0, "a.db", "", ""},
      {"zdbc:sqlite-3:a.db", "localhost", 0, "a.db", "", ""},  // no "//": default host
      {"zdbc:interbase-6://h/alias", "h", 0, "alias", "", ""},
      {"zdbc:interbase-6://h:0/db", "h", 0, "db", "", ""},
      {"zdbc:oracle-9i://orahost/ORCL?username=scott;password=tiger", "orahost", 0, "ORCL", "scott",
       "tiger"},
      // UID and PWD win over username and password; an empty one gives way
      {"zdbc:oracle-9i:x?username=u2;UID=u1;password=p2;PWD=p1", "localhost", 0, "x", "u1", "p1"},
      {"zdbc:oracle-9i:x?UID=;username=u2;PWD=;password=p2", "localhost", 0, "x", "u2", "p2"},
      {"zdbc:oracle-9i:x?uid=lower;pwd=case", "localhost", 0, "x", "lower", "case"},
      {"zdbc:sqlite:", "localhost", 0, "", "", ""},
      {"zdbc:firebird-2.5:db?", "localhost", 0, "db", "", ""},
  };
  for (const auto& c : cases) {
    // Puts the URL into the failure text of the five checks below, which do not name it
    // themselves.
    SCOPED_TRACE(c.s);
    const ZdbcUrl url = ParseZdbcUrl(c.s);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.database, c.database);
    EXPECT_EQ(url.user, c.user);
    EXPECT_EQ(url.password, c.password);
  }
}

// The empty piece between ";;" is dropped, while the bare name "flag" is kept with an empty value.
// UID and PWD stay in the list although they also fill user and password.
TEST(ZdbcUrlTest, EveryPropertyIsKeptInOrder) {
  const ZdbcUrl url =
      ParseZdbcUrl("zdbc:interbase-6:///db.gdb?UID=SYSDBA;PWD=x;codepage=win1251;;flag");
  EXPECT_EQ(url.protocol, "interbase-6");
  EXPECT_EQ(url.properties,
            (Properties{{"UID", "SYSDBA"}, {"PWD", "x"}, {"codepage", "win1251"}, {"flag", ""}}));
}

// A host after "//" needs a "/" and a database behind it, otherwise the URL is refused. The
// message repeats the whole string with only the password's value replaced.
TEST(ZdbcUrlTest, MalformedUrlsNameTheStringWithoutItsPassword) {
  struct Case {
    const char* s;
    const char* message;
  } cases[] = {
      {"zdbc:firebird-3.0://hostonly", "Incorrect connection URL: zdbc:firebird-3.0://hostonly"},
      {"zdbc:firebird-3.0://h?UID=u;PWD=secret;codepage=x",
       "Incorrect connection URL: zdbc:firebird-3.0://h?UID=u;PWD=********;codepage=x"},
      {"zdbc:firebird-3.0://h:3050?password=secret",
       "Incorrect connection URL: zdbc:firebird-3.0://h:3050?password=********"},
      // Properties behind ";" with no "?" still lose their password in the message.
      {"zdbc:firebird-3.0://h;UID=u;PWD=secret",
       "Incorrect connection URL: zdbc:firebird-3.0://h;UID=u;PWD=********"},
      {"zdbc:firebird-3.0://h:3050", "Incorrect connection URL: zdbc:firebird-3.0://h:3050"},
  };
  for (const auto& c : cases) {
    try {
      ParseZdbcUrl(c.s);
      ADD_FAILURE() << c.s;
    } catch (const ConversionError& e) {
      // The ports here are absent or valid, so a conversion error would blame the wrong part. This
      // handler stands before the one for Error so that the more specific type is told apart.
      ADD_FAILURE() << c.s << ": " << e.what();
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
  }
}

// Both strings have a database, which leaves the port as the only thing wrong. An empty port after
// the colon is an error too and is not read as 0.
TEST(ZdbcUrlTest, PortMustBeAnInteger) {
  for (const char* s : {"zdbc:firebird-3.0://h:30x0/db?PWD=secret", "zdbc:firebird-3.0://h:/db"}) {
    try {
      ParseZdbcUrl(s);
      ADD_FAILURE() << s;
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos);
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
  }
}

TEST(ZAccessTest, UnknownProtocolsAreRefusedBeforeTheUrlIsRead) {
  for (const char* s :
       {"zdbc:foo://h/db", "zdbc:FOO:malformed//", "zdbc:db2-9://h/db", "zdbc:informix:db"}) {
    // Every string in the list has the prefix and the second colon, so the optional holds a value.
    // The message must quote the protocol as typed, "FOO" included.
    const std::string protocol = *ZdbcProtocol(s);
    try {
      TZAccess::Class()->CreateConnection(s);
      ADD_FAILURE() << s;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Не верный zdbc протокол \"" + protocol + "\"");
    }
  }
  // Supported protocols are matched without regard to case; a malformed rest then fails.
  EXPECT_THROW(TZAccess::Class()->CreateConnection("zdbc:FireBird-3.0://nohost"), Error);
  // Null, not an exception, is the answer to text that is no zdbc URL: here the second colon is
  // missing, in the next line the prefix.
  EXPECT_EQ(TZAccess::Class()->CreateConnection("zdbc:firebird-3.0"), nullptr);
  EXPECT_EQ(TZAccess::Class()->CreateConnection("ib://u:p@db"), nullptr);
}

// Not yet open, a connection has the word of the driver that serves its protocol; a protocol
// that no driver serves reaches no known server, whatever its name looks like.
TEST(ZAccessTest, ServerKindOfAClosedConnectionIsItsDriversWord) {
  struct Case {
    const char* protocol;
    TServerKind kind;
  } cases[] = {
      {"firebird-2.0", skInterbase},
      {"Interbase-6", skInterbase},
      {"firebirdd-2.5", skUnknown},
      {"oracle-9i", skOracle},
      {"ORACLE", skOracle},
      {"mssql", skUnknown},
      {"postgresql-8", skPostgreSQL},
      {"PostgreSQL", skPostgreSQL},
      {"postgres", skUnknown},
      {"sqlite-3", skSQLite},
      {"fire", skUnknown},
      {"mysql-5", skMySQL},
      {"MariaDB-10", skMySQL},
      {"my", skUnknown},
  };
  for (const auto& c : cases) {
    TZConnection connection;
    connection.Protocol = c.protocol;
    EXPECT_EQ(TZAccess::Class()->GetServerKind(&connection), c.kind) << c.protocol;
    TZReadOnlyQuery bound(&connection);
    EXPECT_EQ(TZAccess::Class()->GetServerKind(&bound), c.kind) << c.protocol;
  }
}

}  // namespace
}  // namespace tarlic
