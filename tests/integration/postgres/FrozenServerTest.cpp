// A PostgreSQL server that stops answering (frozen with SIGSTOP, as a hung host or a
// stalled disk leaves it) in the middle of a run, through the real executable: the read
// timeout ends the run with a message that names it, and a stop signal ends it within a
// second whether the server answers or not. On a server that answers, the stop signal
// cancels the running statement there, and the run still switches its triggers on again.
// The server is one of the test's own: the shared one is never frozen.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FrozenServerRun.h"
#include "OwnServer.h"
#include "ScratchDir.h"
#include "dataset/Driver.h"
#include "drivers/postgres/PostgresDriver.h"

namespace tarlic::test {
namespace {

using std::chrono::milliseconds;

class PostgresFrozenServer : public FrozenServerTest<OwnServer::Kind::Postgres> {
 protected:
  void SetUp() override {
    Server();
    driver::ConnectParams params;
    params.protocol = "postgresql";
    params.host = server_->pg.host;
    params.port = server_->pg.port;
    params.database = "postgres";
    params.user = server_->pg.user;
    params.password = server_->pg.password;
    conn_ = driver::OpenPostgresConnection(params);
    Exec("drop table if exists dst");
    Exec("create table dst (id integer primary key, name varchar(40))");
    Exec(
        "create or replace function dst_mark() returns trigger language plpgsql as "
        "$$ begin new.name := 'by trigger'; return new; end $$");
    Exec("create trigger dst_bi before insert on dst for each row execute function dst_mark()");
    MakeLongSource(Source());
  }
  void TearDown() override {
    FrozenServerTest::TearDown();
    conn_.reset();
  }

  std::string Source() const { return dir_.File("src.db"); }

  int64_t Exec(const std::string& sql) {
    auto st = conn_->createStatement();
    st->prepare(sql);
    return st->execute({});
  }
  bool Any(const std::string& sql) {
    auto st = conn_->createStatement();
    st->prepare(sql);
    st->execute({});
    std::vector<Value> row(st->columns().size());
    return st->fetch(row);
  }

  // The move's backend holds the table to write rows into it.
  bool MoveWrites() override {
    return Any(
        "select 1 from pg_locks where relation = 'dst'::regclass and pid <> pg_backend_pid() "
        "and mode = 'RowExclusiveLock'");
  }

  std::string Script(const std::string& properties, const std::string& statements) const override {
    return "Connect1 \"zdbc:sqlite-3:///" + Source() + "\";\nConnect2 \"zdbc:postgresql://" +
           server_->pg.host + ":" + std::to_string(server_->pg.port) +
           "/postgres?UID=" + server_->pg.user + ";PWD=" + server_->pg.password + properties +
           "\";\n" + statements;
  }

  // The rows of an earlier run gone, so that the next one is seen writing anew.
  void Reset() { Exec("truncate dst"); }

  std::unique_ptr<driver::Connection> conn_;
};

TEST_F(PostgresFrozenServer, TheReadTimeoutEndsAMoveToAFrozenServerAndIsNamed) {
  ExpectReadTimeoutEndsFrozenMove(Case());
}

TEST_F(PostgresFrozenServer, AStopSignalEndsTheRunWithinASecondWhileTheServerIsFrozen) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Reset();
    ExpectSignalEndsFrozenMove(Case(), signal);
  }
}

TEST_F(PostgresFrozenServer, TheConnectTimeoutEndsAConnectToAFrozenServerAndIsNamed) {
  ExpectConnectTimeoutEndsConnect(Case());
}

TEST_F(PostgresFrozenServer, AStopSignalCancelsTheStatementOnTheServerAndTheTriggerComesBack) {
  const auto sleeping = [this] {
    return Any(
        "select 1 from pg_stat_activity where state = 'active' and "
        "query like 'select pg_sleep(120)%'");
  };
  const FrozenRun run = ExpectSignalEndsRunningStatement(
      Case(), "Unactivate2 dst;\nExecute2 \"select pg_sleep(120)\";\n", sleeping);
  // The server stopped the statement (its words), the run restored the trigger.
  EXPECT_TRUE(Holds(run.log, "canceling statement due to user request")) << run.log;
  EXPECT_TRUE(Holds(run.log, "Activate 1 triggers from 1 (on DB2)")) << run.log;
  EXPECT_TRUE(Any("select 1 from pg_trigger where tgname = 'dst_bi' and tgenabled = 'O'"));
  EXPECT_FALSE(sleeping());
}

}  // namespace
}  // namespace tarlic::test
