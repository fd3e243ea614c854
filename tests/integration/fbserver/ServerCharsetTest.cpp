// A WIN1251 connection through the throwaway server (scripts/fb-server.sh): the server
// must know every character set a Debian server serves, and Cyrillic moves byte-exact
// between its databases into UTF8, WIN1251 and NONE columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DriverRows.h"
#include "LogLines.h"
#include "ScratchDir.h"
#include "ScriptRun.h"
#include "ServerEnv.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic::test {
namespace {

class ServerCharset : public ::testing::Test {
 protected:
  void SetUp() override {
    TARLIC_SERVER_FROM_ENV(server_, "TARLIC_FB_SERVER");
    user_ = ServerAddress("TARLIC_FB_USER");
    password_ = ServerAddress("TARLIC_FB_PASSWORD");
    const size_t colon = server_.rfind(':');
    ASSERT_NE(colon, std::string::npos) << "TARLIC_FB_SERVER must be host:port";
    host_ = server_.substr(0, colon);
    port_ = std::stoi(server_.substr(colon + 1));
  }

  std::string Win1251Url(const std::string& name) const {
    return "zdbc:firebird-3.0://" + server_ + "/" + dir_.File(name) + "?UID=" + user_ +
           ";PWD=" + password_ + ";codepage=win1251";
  }

  // The test's own connection, in UTF8 unless `codepage` says otherwise.
  std::unique_ptr<driver::Connection> Open(const std::string& name, bool create = false,
                                           const std::string& codepage = {}) const {
    driver::ConnectParams params;
    params.protocol = "firebird-3.0";
    params.host = host_;
    params.port = port_;
    params.database = dir_.File(name);
    params.user = user_;
    params.password = password_;
    if (create) params.properties.emplace_back("create", "true");
    if (!codepage.empty()) params.properties.emplace_back("codepage", codepage);
    return driver::OpenFirebirdConnection(params);
  }

  ScratchDir dir_;
  std::string server_, host_, user_, password_;
  int port_ = 0;
};

const char* kDdl =
    "create table T (ID integer not null primary key, U varchar(20) character set UTF8,"
    " W varchar(20) character set WIN1251, N varchar(40) character set NONE,"
    " B blob sub_type text character set WIN1251)";

TEST_F(ServerCharset, Win1251ConnectionsMoveCyrillicExactly) {
  const std::vector<Row> rows = {
      {Int(1), Text("Привет"), Text("Привет"), Text("Привет"), Text("Длинный текст Ёё")},
      {Int(2), Text("Съешь ещё №"), Text("Ёё"), Null(), Text("")},
  };
  {
    auto source = Open("src.fdb", true);
    ExecSql(*source, kDdl);
    for (const Row& row : rows) ExecSql(*source, "insert into T values (?,?,?,?,?)", row);
    auto dest = Open("dst.fdb", true);
    ExecSql(*dest, kDdl);
    // The server itself knows the set: a WIN1251 attachment is accepted.
    EXPECT_NO_THROW(Open("dst.fdb", false, "win1251"));
  }
  const RunResult run = RunScriptIn(TARLIC_BINARY, dir_,
                                    "Connect1 \"" + Win1251Url("src.fdb") + "\";\nConnect2 \"" +
                                        Win1251Url("dst.fdb") +
                                        "\";\nSelect1 \"select * from T order by ID\";\n"
                                        "BatchMove1 T \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ValuesAfter(run.lines, "AppendCount  : "), std::vector<std::string>{"2"});
  auto dest = Open("dst.fdb");
  EXPECT_EQ(QueryRows(*dest, "select * from T order by ID"), rows);
  EXPECT_EQ(QueryRows(*dest,
                      "select cast(W as varchar(20) character set OCTETS), "
                      "cast(N as varchar(40) character set OCTETS) from T where ID = 1"),
            (std::vector<Row>{{Bin("\xCF\xF0\xE8\xE2\xE5\xF2"), Bin("Привет")}}));
}

}  // namespace
}  // namespace tarlic::test
