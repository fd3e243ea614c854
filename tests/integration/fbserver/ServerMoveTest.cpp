// Firebird reached over TCP through a real server rather than as an embedded file: moves
// through the wire protocol, a database created on the server, a refused login and a port
// where nothing listens, a row locked by another attachment, blobs of several wire packets.
// scripts/test.sh starts the server (scripts/fb-server.sh) and names
// it in TARLIC_FB_SERVER ("host:port"), TARLIC_FB_USER and TARLIC_FB_PASSWORD.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DriverRows.h"
#include "LogLines.h"
#include "ScriptRun.h"
#include "ServerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

// A local port where nothing listens: the kernel picks a free one, which is then let go.
int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

class FirebirdServer : public FirebirdServerFixture {
 protected:
  // The URL of a database file of the test folder on the server; the folder's absolute path
  // follows the host's "/", so the database part starts with a second one.
  std::string Url(const std::string& name, const std::string& password, bool create = false,
                  const std::string& server = {}) const {
    std::string url = "zdbc:firebird-3.0://" + (server.empty() ? server_ : server) + "/" +
                      dir_.File(name) + "?UID=" + user_ + ";PWD=" + password;
    return create ? url + ";create=true" : url;
  }
  std::string Url(const std::string& name, bool create = false) const {
    return Url(name, password_, create);
  }

  RunResult Run(const std::string& script) { return RunScriptIn(TARLIC_BINARY, dir_, script); }
};

std::string TableDdl(const std::string& name) {
  return "create table " + name +
         " (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,4), "
         "STAMP timestamp, NOTE blob sub_type text)";
}

// 1,000 rows are more than one batch of the wire protocol's prefetch, so the cursor of a
// move is fetched across several round trips; every third NOTE is null.
void FillSource(driver::Connection& db) {
  ExecSql(db, TableDdl("SRC"));
  ExecSql(db,
          "execute block as declare i integer = 1; begin while (i <= 1000) do begin "
          "insert into SRC values (:i, 'name ' || :i, :i * 1.2345 - 600, "
          "dateadd(:i minute to timestamp '1899-12-31 23:00:00'), "
          "iif(mod(:i, 3) = 0, null, 'note ' || :i)); i = i + 1; end end");
}

TEST_F(FirebirdServer, MovesEveryRowExactlyBetweenDatabasesOfTheServer) {
  std::vector<Row> expected;
  {
    auto source = Open("src.fdb", true);
    FillSource(*source);
    expected = QueryRows(*source, "select * from SRC order by ID");
  }
  ASSERT_EQ(expected.size(), 1000u);

  // The destination database is created on the server by tarlic's own connect.
  const RunResult run =
      Run("Connect1 \"" + Url("src.fdb") + "\";\nConnect2 \"" + Url("dst.fdb", true) +
          "\";\nExecute2 \"" + TableDdl("ONE") + "\";\nExecute2 \"" + TableDdl("PACKETS") +
          "\";\nCommitCount 300;\n"
          "Select1 \"select * from SRC\";\n"
          "BatchMove1 ONE \"\" batAppend off off;\n"
          "PrepareSelect1 Q \"select * from SRC where ID > :Key1 and ID <= "
          ":Key2\";\n"
          "PacketBM1 Q SRC ID 400 PACKETS \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ValuesAfter(run.lines, "AppendCount  : "),
            (std::vector<std::string>{"1000", "400", "400", "200"}))
      << run.log;
  EXPECT_EQ(run.log.find(password_), std::string::npos) << "the log shows the password";

  auto destination = Open("dst.fdb");
  EXPECT_EQ(QueryRows(*destination, "select * from ONE order by ID"), expected);
  EXPECT_EQ(QueryRows(*destination, "select * from PACKETS order by ID"), expected);
}

TEST_F(FirebirdServer, RefusedLoginFailsTheRunWithoutShowingThePassword) {
  { Open("db.fdb", true); }
  const std::string wrong = "not-the-password-7q";
  const RunResult run = Run("Connect2 \"" + Url("db.fdb", wrong) + "\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("user name and password are not defined"), std::string::npos) << run.log;
  for (const std::string* text : {&run.log, &run.out})
    EXPECT_EQ(text->find(wrong), std::string::npos) << "the password is shown:\n" << *text;
}

TEST_F(FirebirdServer, NoServerOnThePortFailsTheRunAtOnce) {
  const std::string nowhere = host_ + ":" + std::to_string(UnusedPort());
  const RunResult run = Run("Connect2 \"" + Url("db.fdb", password_, true, nowhere) +
                            "\";\nExecute2 \"create table T (ID integer)\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("Unable to complete network request to host"), std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("SQL executed successfully"), std::string::npos) << run.log;
}

// A row held by another attachment's open transaction: the mover's transactions do not
// wait, so that row is a problem and every other row lands.
TEST_F(FirebirdServer, RowLockedByAnotherAttachmentIsAProblemAndTheOthersLand) {
  const std::string ddl = "create table T (ID integer not null primary key, NAME varchar(20))";
  {
    auto source = Open("src.fdb", true);
    ExecSql(*source, ddl);
    for (int id = 1; id <= 5; ++id)
      ExecSql(*source, "insert into T values (?, ?)", {Int(id), Text("new " + std::to_string(id))});
  }
  auto holder = Open("dst.fdb", true);
  ExecSql(*holder, ddl);
  for (int id = 1; id <= 5; ++id)
    ExecSql(*holder, "insert into T values (?, ?)", {Int(id), Text("old " + std::to_string(id))});
  holder->startTransaction();
  ExecSql(*holder, "update T set NAME = 'held' where ID = 3");

  const RunResult run = Run("Connect1 \"" + Url("src.fdb") + "\";\nConnect2 \"" + Url("dst.fdb") +
                            "\";\nSelect1 \"select * from T order by ID\";\n"
                            "BatchMove1 T \"\" batAppendUpdate off off;\n");
  holder->rollback();
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.out.find("************** Work completed with Warnings (1) **************"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(HasLines(
      run.lines, {"AppendCount  : 0", "UpdateCount  : 4", "DeleteCount  : 0", "ProblemCount : 1"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Problems info:"})) << run.log;
  EXPECT_EQ(ValuesAfter(run.lines, "ID=").size(), 1u) << run.log;
  EXPECT_EQ(ValuesAfter(run.lines, "ID=3;").size(), 1u) << run.log;
  EXPECT_NE(run.log.find("update conflicts with concurrent update"), std::string::npos)
      << "the server's reason is kept";

  auto destination = Open("dst.fdb");
  EXPECT_EQ(QueryRows(*destination, "select ID, NAME from T order by ID"),
            (std::vector<Row>{{Int(1), Text("new 1")},
                              {Int(2), Text("new 2")},
                              {Int(3), Text("old 3")},
                              {Int(4), Text("new 4")},
                              {Int(5), Text("new 5")}}));
}

// Blobs around and well over 64 KB, the most one segment or packet carries: written to the
// server, read back, and moved by tarlic from one database of the server to another, byte
// for byte. The text holds two-byte characters, so a segment edge falls inside one.
TEST_F(FirebirdServer, BlobsOverSixtyFourKilobytesCrossTheWireByteForByte) {
  const std::string ddl =
      "create table B (ID integer not null primary key, DATA blob sub_type binary, "
      "NOTE blob sub_type text character set UTF8)";
  std::mt19937 random(7);
  std::vector<Row> expected;
  int id = 0;
  for (const size_t size : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::string text = "x";  // one byte first: every two-byte character straddles an even edge
    while (text.size() + 2 <= size) text += "\xd0\x96";  // Ж
    expected.push_back({Int(++id), Bin(bytes), Text(text)});
  }
  {
    auto source = Open("src.fdb", true);
    ExecSql(*source, ddl);
    for (const Row& row : expected) ExecSql(*source, "insert into B values (?, ?, ?)", row);
    ASSERT_EQ(QueryRows(*source, "select * from B order by ID"), expected);
    ASSERT_EQ(QueryRows(*source, "select octet_length(DATA) from B order by ID"),
              (std::vector<Row>{{Int(65535)}, {Int(65536)}, {Int(65537)}, {Int(300001)}}));
  }

  const RunResult run = Run("Connect1 \"" + Url("src.fdb") + "\";\nConnect2 \"" +
                            Url("dst.fdb", true) + "\";\nExecute2 \"" + ddl +
                            "\";\nSelect1 \"select * from B\";\n"
                            "BatchMove1 B \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  auto destination = Open("dst.fdb");
  EXPECT_EQ(QueryRows(*destination, "select * from B order by ID"), expected);
}

}  // namespace
}  // namespace tarlic::test
