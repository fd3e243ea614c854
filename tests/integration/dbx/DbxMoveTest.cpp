// Scripts that reach their databases through dbx: connect strings: SQLite to Firebird
// natively and through the SQLite ODBC driver, the same rows arriving either way (positional
// parameters in the keyed statements, Cyrillic through the WIN1251 connection that every
// such connection asks for); and Oracle, which needs a driver nobody ships here, failing
// with what to install.
#include <string>

#include "E2EFixture.h"
#include "ScopedEnv.h"
#include "ServerEnv.h"

namespace tarlic::test {
namespace {

class DbxMove : public E2ETest {
 protected:
  void SetUp() override {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer, NAME text, WNAME text, QTY integer, NOTE text)");
    for (const Row& row : SourceRows()) source->Exec("insert into SRC values (?, ?, ?, ?, ?)", row);
    auto dest = Open(Firebird(), "dst", true);
    dest->Exec(
        "create table DST (ID integer not null primary key, NAME varchar(20) character set "
        "UTF8, WNAME varchar(20) character set WIN1251, QTY integer, NOTE varchar(40))");
    dest->Exec("insert into DST values (1, 'old', 'old', 0, 'old')");
  }

  static const std::vector<Row>& SourceRows() {
    static const std::vector<Row> rows = {
        {Int(1), Text("Привет"), Text("Привет"), Int(10), Text("a ? b :c")},
        {Int(2), Text("Съешь ещё Ёё №"), Text("Съешь ещё Ёё №"), Null(), Text("it's")},
        {Int(3), Text(""), Null(), Int(-7), Null()},
    };
    return rows;
  }

  std::string DestString() const {
    return "dbx:ib://SYSDBA:" + Password() + "@" + Firebird().Params(dir_, "dst").database;
  }

  // Moves SRC into DST by key through the connect string `source`, then checks what arrived.
  void MoveFrom(const std::string& source) {
    const RunResult run = Run("Connect1 \"" + source + "\";\nConnect2 \"" + DestString() +
                              "\";\nSelect1 \"select * from SRC order by ID\";\n"
                              "BatchMove1 DST \"\" batAppendUpdate off off;\n");
    ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
    EXPECT_TRUE(
        HasLines(LogLines(run.log), {"AppendCount  : 2", "UpdateCount  : 1", "DeleteCount  : 0",
                                     "ProblemCount : 0", "Used Index   : ID"}))
        << run.log;
    EXPECT_EQ(run.log.find(Password()), std::string::npos) << run.log;
    auto dest = Open(Firebird(), "dst");
    EXPECT_EQ(dest->Query("select ID, NAME, WNAME, QTY, NOTE from DST order by ID"), SourceRows());
    // The WIN1251 column holds the Cyrillic in that code page, not UTF-8 bytes taken for it.
    EXPECT_EQ(dest->Query("select cast(WNAME as varchar(20) character set OCTETS) from DST "
                          "where ID = 1"),
              (std::vector<Row>{{Bin("\xCF\xF0\xE8\xE2\xE5\xF2")}}));
  }
};

TEST_F(DbxMove, SqliteToFirebirdNatively) {
  MoveFrom("dbx:SQLite://:@" + Sqlite().Params(dir_, "src").database);
}

TEST_F(DbxMove, SqliteThroughOdbcToFirebird) {
  std::string driver;
  TARLIC_SERVER_FROM_ENV(driver, "TARLIC_ODBC_SQLITE_DRIVER");
  MoveFrom("dbx:ODBC://:@Driver={" + driver +
           "};Database=" + Sqlite().Params(dir_, "src").database);
}

// PostgreSQL's section has HostName: server:port/database reaches that server and port.
// The WIN1251 the connection asks for plays no part there; text travels as UTF-8.
TEST_F(DbxMove, SqliteToPostgresByServerAndPort) {
  PgServer pg;
  TARLIC_PG_SERVER_FROM_ENV(pg);
  PgScratchDatabase scratch(pg);
  {
    Db dest(scratch.Params());
    dest.Exec(
        "create table DST (ID integer primary key, NAME varchar(20), WNAME varchar(20),"
        " QTY integer, NOTE varchar(40))");
  }
  const std::string password = scratch.Params().password;
  const RunResult run = Run("Connect1 \"dbx:SQLite://:@" + Sqlite().Params(dir_, "src").database +
                            "\";\nConnect2 \"dbx:PostgreSQL://" + pg.user + ":" + password + "@" +
                            pg.host + ":" + std::to_string(pg.port) + "/" + scratch.name() +
                            "\";\nSelect1 \"select * from SRC order by ID\";\n"
                            "BatchMove1 DST \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"3"}) << run.log;
  EXPECT_EQ(run.log.find(password), std::string::npos);
  Db dest(scratch.Params());
  EXPECT_EQ(dest.Query("select ID, NAME, WNAME, QTY, NOTE from DST order by ID"), SourceRows());
}

// MS SQL Server through FreeTDS: the server and port of a server:port/database reach the
// driver apart, and a port where nothing listens fails at once without the password.
TEST_F(E2ETest, MssqlServerAndPortReachFreeTds) {
  std::string driver;
  TARLIC_SERVER_FROM_ENV(driver, "TARLIC_ODBC_TDS_DRIVER");
  const RunResult run = Run("Connect1 \"dbx:MSSQL://sa:s3cret@127.0.0.1:1/master\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("cannot connect to MS SQL Server 127.0.0.1:1 database \"master\""),
            std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("s3cret"), std::string::npos) << run.log;
}

// No Oracle ODBC driver can be installed here: the error tells what to install and where
// to name it, whether the script names Oracle through dbx: or through the short Connect.
TEST_F(E2ETest, OracleWithoutItsDriverSaysWhatToInstall) {
  const std::string named = Path("named.ini");
  WriteFileBytes(named, "[Oracle]\nTarlicDriver=oracle\nOdbcDriver=Tarlic Absent Oracle\n");
  const std::string unnamed = Path("unnamed.ini");
  WriteFileBytes(unnamed, "[Oracle]\nTarlicDriver=oracle\n");
  struct Case {
    const std::string* ini;
    std::string script;
    std::string message;
  } cases[] = {
      {&named, "Connect1 \"dbx:ora://scott:tig3r@ORCL\";\n",
       "The ODBC driver \"Tarlic Absent Oracle\" named for Oracle in " + named +
           " cannot be loaded: install Oracle Instant Client's Basic and ODBC packages"},
      {&named, "Connect1 ORCL scott tig3r;\n",
       "The ODBC driver \"Tarlic Absent Oracle\" named for Oracle in " + named +
           " cannot be loaded: install Oracle Instant Client's Basic and ODBC packages"},
      // The URL's host and port make an Easy Connect name of the database.
      {&named, "Connect1 \"zdbc:oracle://dbhost:1521/orclpdb?UID=scott;PWD=tig3r\";\n",
       "cannot be loaded: install Oracle Instant Client's Basic and ODBC packages (from "
       "oracle.com), register its ODBC driver with unixODBC in odbcinst.ini (the ODBC package's "
       "odbc_update_ini.sh does it), and name that driver in the [Oracle] section of "
       "dbxdrivers.ini as OdbcDriver=<its name in odbcinst.ini>. (cannot connect to Oracle "
       "database \"dbhost:1521/orclpdb\""},
      {&unnamed, "Connect1 \"dbx:Oracle://scott:tig3r@dbhost/orclpdb\";\n",
       "Oracle is reached through Oracle's ODBC driver, and none is named: install Oracle "
       "Instant Client's Basic and ODBC packages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScopedEnv variable("TARLIC_DBXDRIVERS", *c.ini);
    const RunResult run = Run(c.script);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("as OdbcDriver=<its name in odbcinst.ini>"), std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find("tig3r"), std::string::npos) << run.log;
    EXPECT_EQ(run.out.find("tig3r"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace tarlic::test
