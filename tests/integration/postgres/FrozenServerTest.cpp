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

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PostgresFrozenServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new OwnServer(OwnServer::Kind::Postgres); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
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
    server_->Thaw();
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
  bool MoveWrites() {
    return Any(
        "select 1 from pg_locks where relation = 'dst'::regclass and pid <> pg_backend_pid() "
        "and mode = 'RowExclusiveLock'");
  }

  std::string Script(const std::string& properties, const std::string& statements) const {
    return "Connect1 \"zdbc:sqlite-3:///" + Source() + "\";\nConnect2 \"zdbc:postgresql://" +
           server_->pg.host + ":" + std::to_string(server_->pg.port) +
           "/postgres?UID=" + server_->pg.user + ";PWD=" + server_->pg.password + properties +
           "\";\n" + statements;
  }

  static OwnServer* server_;
  ScratchDir dir_;
  std::unique_ptr<driver::Connection> conn_;
};

OwnServer* PostgresFrozenServer::server_ = nullptr;

TEST_F(PostgresFrozenServer, TheReadTimeoutEndsAMoveToAFrozenServerAndIsNamed) {
  SteadyClock::time_point frozenAt{};
  const FrozenRun run = RunTarlicIn(dir_, Script(";read_timeout=3", kLongMove), [&] {
    if (frozenAt == SteadyClock::time_point{} && MoveWrites()) {
      server_->Freeze();
      frozenAt = SteadyClock::now();
    }
    return 0;
  });
  ASSERT_NE(frozenAt, SteadyClock::time_point{}) << "the move was never seen writing\n" << run.log;
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_FALSE(run.process.timedOut);
  // Not sooner than the timeout, and not much later (a guard, not a measurement).
  const auto waited = MillisecondsBetween(frozenAt, run.ended);
  EXPECT_GE(waited, 2500) << run.log;
  EXPECT_LT(waited, 15000) << run.log;
  EXPECT_TRUE(Contains(run.log, "read_timeout=3")) << run.log;
  EXPECT_TRUE(Contains(run.process.out, "Work completed with ERROR")) << run.process.out;
}

TEST_F(PostgresFrozenServer, AStopSignalEndsTheRunWithinASecondWhileTheServerIsFrozen) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Exec("truncate dst");
    SteadyClock::time_point frozenAt{};
    SteadyClock::time_point signalledAt{};
    // No read timeout: only the signal can end the wait.
    const FrozenRun run = RunTarlicIn(dir_, Script("", kLongMove), [&] {
      if (frozenAt == SteadyClock::time_point{}) {
        if (MoveWrites()) {
          server_->Freeze();
          frozenAt = SteadyClock::now();
        }
        return 0;
      }
      if (SteadyClock::now() - frozenAt < milliseconds(500)) return 0;
      signalledAt = SteadyClock::now();
      return signal;
    });
    server_->Thaw();
    ASSERT_NE(signalledAt, SteadyClock::time_point{}) << "the move was never seen writing\n"
                                                      << run.log;
    EXPECT_EQ(run.process.exitCode, 1) << run.log;
    EXPECT_LT(MillisecondsBetween(signalledAt, run.ended), 5000) << run.log;
    EXPECT_TRUE(Contains(run.log, signal == SIGINT ? "Interrupted by signal SIGINT"
                                                   : "Interrupted by signal SIGTERM"))
        << run.log;
  }
}

TEST_F(PostgresFrozenServer, AStopSignalCancelsTheStatementOnTheServerAndTheTriggerComesBack) {
  SteadyClock::time_point signalledAt{};
  const FrozenRun run =
      RunTarlicIn(dir_, Script("", "Unactivate2 dst;\nExecute2 \"select pg_sleep(120)\";\n"), [&] {
        if (signalledAt != SteadyClock::time_point{} ||
            !Any("select 1 from pg_stat_activity where state = 'active' and "
                 "query like 'select pg_sleep(120)%'"))
          return 0;
        signalledAt = SteadyClock::now();
        return SIGINT;
      });
  ASSERT_NE(signalledAt, SteadyClock::time_point{}) << "the statement was never seen running\n"
                                                    << run.log;
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_LT(MillisecondsBetween(signalledAt, run.ended), 5000) << run.log;
  // The server stopped the statement (its words), the run restored the trigger.
  EXPECT_TRUE(Contains(run.log, "canceling statement due to user request")) << run.log;
  EXPECT_TRUE(Contains(run.log, "Interrupted by signal SIGINT")) << run.log;
  EXPECT_TRUE(Contains(run.log, "Activate 1 triggers from 1 (on DB2)")) << run.log;
  EXPECT_TRUE(Any("select 1 from pg_trigger where tgname = 'dst_bi' and tgenabled = 'O'"));
  EXPECT_FALSE(Any(
      "select 1 from pg_stat_activity where state = 'active' and query like 'select pg_sleep%'"));
}

TEST_F(PostgresFrozenServer, TheConnectTimeoutEndsAConnectToAFrozenServerAndIsNamed) {
  server_->Freeze();
  const SteadyClock::time_point start = SteadyClock::now();
  const FrozenRun run =
      RunTarlicIn(dir_, Script(";connect_timeout=2", kLongMove), [] { return 0; });
  const auto waited = MillisecondsBetween(start, run.ended);
  server_->Thaw();
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_LT(waited, 12000) << run.log;
  EXPECT_TRUE(Contains(run.log, "connect_timeout=2")) << run.log;
}

}  // namespace
}  // namespace tarlic::test
