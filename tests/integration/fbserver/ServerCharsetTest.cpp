// A WIN1251 connection through the throwaway server (scripts/fb-server.sh): the server
// must know every character set a Debian server serves, and Cyrillic moves byte-exact
// between its databases into UTF8, WIN1251 and NONE columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DriverRows.h"
#include "LogLines.h"
#include "ScriptRun.h"
#include "ServerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

class ServerCharset : public FirebirdServerFixture {
 protected:
  std::string Win1251Url(const std::string& name) const {
    return "zdbc:firebird-3.0://" + server_ + "/" + dir_.File(name) + "?UID=" + user_ +
           ";PWD=" + password_ + ";codepage=win1251";
  }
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
