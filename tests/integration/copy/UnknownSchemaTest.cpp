// A server whose table definitions the program does not know, on either side of a copy: the
// statement ends at once with the connection's name, before anything is read or created.
#include <gtest/gtest.h>

#include <string>

#include "ScratchDir.h"
#include "ScriptRun.h"
#include "ScriptedDriver.h"

namespace tarlic::test {
namespace {

TEST(CopyUnknownSchemaTest, EitherSideEndsTheStatementNamingItsConnection) {
  const auto server = ScriptedServer::Register("nosuchserver");
  ScratchDir dir;
  const std::string sqlite =
      "Connect1 \"zdbc:sqlite-3:///" + dir.File("a.db") + "?create=true\";\n";
  const std::string unknown = "Connect2 \"zdbc:nosuchserver:///db\";\n";
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {
      {"CopyDatabase1;\n", "Connection 2: the table definitions of this server are not known"},
      {"CopyDatabase2;\n", "Connection 2: the table definitions of this server are not known"},
      {"CreateTable1 T;\n", "Connection 2: the table definitions of this server are not known"},
      {"CreateTable2 T;\n", "Connection 2: the table definitions of this server are not known"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    server->ClearCalls();
    const RunResult run =
        RunScriptInProcess(dir, sqlite + unknown + c.statement, "run" + std::to_string(++n));
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
    // Nothing was asked of the unknown server: no catalogue query, no DDL.
    EXPECT_EQ(server->PreparedSql(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tarlic::test
