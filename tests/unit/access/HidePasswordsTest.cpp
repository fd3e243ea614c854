// Every shape of connect text that a script may hold, and what a log or message shows of it.
#include <gtest/gtest.h>

#include <string>

#include "access/HidePasswords.h"

namespace tarlic {
namespace {

TEST(HidePasswordsTest, MasksThePasswordOfEveryShape) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      // zdbc: URLs, the password anywhere among the properties, any name and letter case.
      {"zdbc:interbase-6:///main.fdb?UID=SYSDBA;PWD=secret;codepage=win1251",
       "zdbc:interbase-6:///main.fdb?UID=SYSDBA;PWD=********;codepage=win1251"},
      {"zdbc:firebird-3.0://h/db?username=u;password=secret",
       "zdbc:firebird-3.0://h/db?username=u;password=********"},
      {"ZDBC:oracle-9i:///ORCL?pwd=secret;UID=u", "ZDBC:oracle-9i:///ORCL?pwd=********;UID=u"},
      {"zdbc:firebird-3.0:///db?UID=u; Password =secret",
       "zdbc:firebird-3.0:///db?UID=u; Password =********"},
      {"zdbc:firebird-3.0:///db?PassWd=secret", "zdbc:firebird-3.0:///db?PassWd=********"},
      // Properties after ";" without "?", joined by "&", or no URL at all.
      {"zdbc:firebird-3.0:///db;UID=u;PWD=secret;codepage=x",
       "zdbc:firebird-3.0:///db;UID=u;PWD=********;codepage=x"},
      // An "&" ends no value: it may be a character of the password.
      {"zdbc:firebird-3.0:///db?UID=u&PWD=secret&codepage=x",
       "zdbc:firebird-3.0:///db?UID=u&PWD=********"},
      {"x?UID=u;PWD=Top&Secret13;codepage=x", "x?UID=u;PWD=********;codepage=x"},
      // The items without "=" behind a password are the pieces a ";" of it cut off.
      {"x?UID=u;PWD=Top;Secret13;codepage=x", "x?UID=u;PWD=********;codepage=x"},
      {"x?PWD=Top;Sec;ret", "x?PWD=********"},
      // ODBC's braces hold ";" and a doubled "}".
      {"zdbc:odbc:Driver={PG Unicode};UID=u;PWD={a;b}}c};Server=h",
       "zdbc:odbc:Driver={PG Unicode};UID=u;PWD=********;Server=h"},
      {"dbx:ODBC://:@DSN=my dsn;Password={x;y}", "dbx:ODBC://:@DSN=my dsn;Password=********"},
      {"garbage?PWD=secret", "garbage?PWD=********"},
      {"PWD=secret;UID=u", "PWD=********;UID=u"},
      {"password=secret", "password=********"},
      // Two passwords, an empty one (its emptiness is not told either).
      {"x?PWD=one;password=two", "x?PWD=********;password=********"},
      {"x?UID=u;PWD=;codepage=x", "x?UID=u;PWD=********;codepage=x"},
      // A quoted value is masked to its closing quote, whatever separators it holds.
      {"x?PWD=\"s3;c&r\"\"et\";codepage=x", "x?PWD=********;codepage=x"},
      {"x?PWD='s3;c&r''et';UID=u", "x?PWD=********;UID=u"},
      {"x?PWD=\"unclosed;UID=u", "x?PWD=********"},
      // Driver strings: user:password@database.
      {"ib://SYSDBA:secret@srv:C:\\db.gdb", "ib://SYSDBA:********@srv:C:\\db.gdb"},
      {"dbx:ora://secret@ORCL", "dbx:ora://********@ORCL"},
      {"ora://scott:@ORCL", "ora://scott:@ORCL"},
      {"dbx:MySQL://scott:Top:Se/cret@db", "dbx:MySQL://scott:********@db"},
      // The same with "://" mistyped or left out, zdbc: written that way, Oracle's user/pw.
      {"dbx:PostgreSQL//scott:TopSecret5@127.0.0.1:/db",
       "dbx:PostgreSQL//scott:********@127.0.0.1:/db"},
      {"dbx:MySQL:/scott:TopSecret15@db", "dbx:MySQL:/scott:********@db"},
      {"dbx:MySQL:scott:TopSecret@db", "dbx:MySQL:scott:********@db"},
      {"MySQL:// scott:TopSecret@db", "MySQL:// scott:********@db"},
      {"dbx:MySQLscott:TopSecret@db", "dbx:MySQLscott:********@db"},
      {"dbx:TopSecret@db", "dbx:********@db"},
      {"zdbc:postgresql://scott:TopSecret@h:5432/db", "zdbc:postgresql://scott:********@h:5432/db"},
      {"scott/tiger@ORCL", "scott/********@ORCL"},
      // An "@" inside a property value is no credentials' end.
      {"zdbc:postgresql://h/db?UID=me@corp;PWD=pw",
       "zdbc:postgresql://h/db?UID=me@corp;PWD=********"},
      // A path, a user and a password in one text.
      {"/srv/db.fdb SYSDBA masterkey", "/srv/db.fdb SYSDBA ********"},
      {"dbhost:/srv/db.fdb  SYSDBA  master key ", "dbhost:/srv/db.fdb  SYSDBA  ******** "},
      {"zdbc:firebird-3.0:///srv/db.fdb SYSDBA pw?codepage=x",
       "zdbc:firebird-3.0:///srv/db.fdb SYSDBA ********?codepage=x"},
      {"Driver={SQL Server Native Client 11.0};Server=h",
       "Driver={SQL Server Native Client 11.0};Server=h"},
      {"/srv/my db.fdb", "/srv/my db.fdb"},
      // Nothing to hide: a name that only ends like one, a value that only looks like one.
      {"zdbc:sqlite:///a.db", "zdbc:sqlite:///a.db"},
      {"zdbc:sqlite:///a.db?MYPWD=1;x=PWD=2", "zdbc:sqlite:///a.db?MYPWD=1;x=PWD=2"},
      {"main.fdb", "main.fdb"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HidePasswords(c.text), c.shown) << c.text;
}

TEST(HidePasswordsTest, MessagesLoseThePasswordsOfTheirConnectText) {
  const char* text = "zdbc:firebird-3.0:///db;UID=u;PWD=a";
  // A driver quoting the database part, where the properties ran in.
  EXPECT_EQ(HidePasswordsIn("I/O error for file \"db;UID=u;PWD=a\"", text),
            "I/O error for file \"db;UID=u;PWD=********\"");
  // A short password masks only where it stands as the text holds it.
  EXPECT_EQ(HidePasswordsIn("a password a=b", text), "a password a=b");
  EXPECT_EQ(HidePasswordsIn("cannot reach ib://u:pw@db", "ib://u:pw@db"),
            "cannot reach ib://u:********@db");
  // A longer one wherever the message holds it, in any letter case, and each piece of one
  // that a ";" cut into properties.
  EXPECT_EQ(HidePasswordsIn("role \"topsecret9\" is unknown", "x?PWD=TopSecret9"),
            "role \"********\" is unknown");
  EXPECT_EQ(HidePasswordsIn("invalid connection option \"Secret13\"", "x?PWD=Top;Secret13"),
            "invalid connection option \"********\"");
}

}  // namespace
}  // namespace tarlic
