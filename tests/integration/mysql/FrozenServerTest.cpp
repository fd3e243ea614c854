// A MariaDB server that stops answering (frozen with SIGSTOP, as a hung host or a stalled
// disk leaves it) in the middle of a run, through the real executable: the read timeout
// ends the run with a message that names it, and a stop signal ends it within a second
// whether the server answers or not. On a server that answers, the stop signal stops the
// running statement there (KILL QUERY), and the run still switches its triggers on again.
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
#include "drivers/mysql/MysqlDriver.h"

namespace tarlic::test {
namespace {

using std::chrono::milliseconds;

class MysqlFrozenServer : public FrozenServerTest<OwnServer::Kind::Mariadb> {
 protected:
  void SetUp() override {
    Server();
    driver::ConnectParams params;
    params.protocol = "mariadb";
    params.host = server_->my.host;
    params.port = server_->my.port;
    params.database = "tarlic";
    params.user = server_->my.user;
    params.password = server_->my.password;
    conn_ = driver::OpenMysqlConnection(params);
    Exec("drop table if exists dst");
    Exec("create table dst (id integer primary key, name varchar(40))");
    Exec("create trigger dst_bi before insert on dst for each row set new.name = 'by trigger'");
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

  // The move's first rows have landed (each batch commits on its own).
  bool MoveWrites() override { return Any("select 1 from dst limit 1"); }

  std::string Script(const std::string& properties, const std::string& statements) const override {
    return "Connect1 \"zdbc:sqlite-3:///" + Source() + "\";\nConnect2 \"zdbc:mariadb://" +
           server_->my.host + ":" + std::to_string(server_->my.port) +
           "/tarlic?UID=" + server_->my.user + ";PWD=" + server_->my.password + properties +
           "\";\n" + statements;
  }

  // The rows of an earlier run gone, so that the next one is seen writing anew.
  void Reset() { Exec("delete from dst"); }

  std::unique_ptr<driver::Connection> conn_;
};

TEST_F(MysqlFrozenServer, TheReadTimeoutEndsAMoveToAFrozenServerAndIsNamed) {
  ExpectReadTimeoutEndsFrozenMove(Case());
}

TEST_F(MysqlFrozenServer, AStopSignalEndsTheRunWithinASecondWhileTheServerIsFrozen) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Reset();
    ExpectSignalEndsFrozenMove(Case(), signal);
  }
}

TEST_F(MysqlFrozenServer, TheConnectTimeoutEndsAConnectToAFrozenServerAndIsNamed) {
  ExpectConnectTimeoutEndsConnect(Case());
}

TEST_F(MysqlFrozenServer, AStopSignalStopsTheStatementOnTheServerAndTheTriggerComesBack) {
  const auto sleeping = [this] {
    return Any("select 1 from information_schema.PROCESSLIST where INFO like 'select sleep(120)%'");
  };
  const FrozenRun run = ExpectSignalEndsRunningStatement(
      Case(), "Unactivate2 dst;\nExecute2 \"select sleep(120)\";\n", sleeping);
  EXPECT_TRUE(Holds(run.log, "Activate 1 triggers from 1 (on DB2)")) << run.log;
  EXPECT_TRUE(Any("select 1 from information_schema.TRIGGERS where TRIGGER_NAME = 'dst_bi'"));
  // The server stopped the statement (KILL QUERY): it no longer runs there.
  EXPECT_FALSE(sleeping());
}

}  // namespace
}  // namespace tarlic::test
