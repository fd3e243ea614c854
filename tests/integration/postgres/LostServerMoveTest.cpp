// A PostgreSQL server that goes away in the middle of a move (its backend terminated from
// another connection) ends the run with the lost connection: exit code 1 and the server's
// own words, not a problem row and not a commit that complains about the client's state.
// The move runs through the executable, in each of the transaction models a script has.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DriverRows.h"
#include "PostgresFixture.h"
#include "ScratchDir.h"
#include "ScriptRun.h"

namespace tarlic::test {
namespace {

class PostgresLostServer : public PostgresFixture {};

TEST_F(PostgresLostServer, ABackendEndedMidMoveEndsTheRunWithTheLostConnection) {
  ScratchDir dir;
  const std::string source = dir.File("src.db");
  {
    auto sqlite = CreateSqlite(source);
    ExecSql(*sqlite, "create table S (ID integer primary key, NAME varchar(40))", {});
    ExecSql(*sqlite,
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000) "
            "insert into S select i, 'name ' || i from n",
            {});
  }
  Exec("create table dst (id integer primary key, name varchar(40))");
  const std::string connects = ConnectsFrom(source);
  const std::string move =
      "Select1 \"select ID, NAME from S order by ID\";\nBatchMove1 dst \"\" batAppend off off;\n";
  struct Variant {
    const char* name;
    std::string script;
  };
  for (const Variant& v :
       {Variant{"CommitCount transactions", connects + "CommitCount 1000;\n" + move},
        Variant{"the script's transaction",
                connects + "StartTransaction2;\n" + move + "Commit2;\n"},
        Variant{"each batch on its own", connects + move}}) {
    SCOPED_TRACE(v.name);
    Exec("truncate dst");
    RunResult run;
    std::thread runner([&] { run = RunScriptIn(TARLIC_BINARY, dir, v.script); });
    // The move's backend, once it holds the table to write rows into it, is ended.
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      const auto pids = Rows(
          "select pid from pg_locks where relation = 'dst'::regclass and pid <> "
          "pg_backend_pid() and mode = 'RowExclusiveLock'");
      if (!pids.empty()) {
        Rows("select pg_terminate_backend(" + pids[0][0] + ")");
        ended = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    runner.join();
    ASSERT_TRUE(ended) << "the move's backend was never seen writing\n" << run.log;
    EXPECT_EQ(run.exitCode, 1) << run.log;
    // libpq's words depend on when it finds the connection gone: reading the server's
    // farewell, on the socket's end, or at the next command.
    EXPECT_TRUE(Contains(run.log, "terminating connection due to administrator command") ||
                Contains(run.log, "server closed the connection") ||
                Contains(run.log, "no connection to the server"))
        << run.log;
    EXPECT_FALSE(Contains(run.log, "pipeline mode")) << run.log;
    EXPECT_FALSE(Contains(run.log, "Problems info")) << run.log;
  }
}

}  // namespace
}  // namespace tarlic::test
