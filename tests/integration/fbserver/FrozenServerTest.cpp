// A Firebird server that stops answering (frozen with SIGSTOP, as a hung host or a stalled
// disk leaves it) in the middle of a run, through the real executable: the read timeout
// ends the run with a message that names it, a stop signal ends it within a second
// whether the server answers or not, and a connect to it ends by the connect timeout. The
// server is one of the test's own: the shared one is never frozen.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "FrozenServerRun.h"
#include "OwnServer.h"
#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic::test {
namespace {

using std::chrono::milliseconds;

class FirebirdFrozenServer : public FrozenServerTest<OwnServer::Kind::Firebird> {
 protected:
  void SetUp() override {
    Server();
    database_ = dir_.File("dst.fdb");
    driver::ConnectParams params;
    params.protocol = "firebird-3.0";
    params.host = "127.0.0.1";
    params.port = server_->fbPort;
    params.database = database_;
    params.user = "SYSDBA";
    params.password = server_->fbPassword;
    params.properties = {{"create", "true"}};
    conn_ = driver::OpenFirebirdConnection(params);
    Exec("create table dst (id integer not null primary key, name varchar(40))");
    MakeLongSource(dir_.File("src.db"));
  }
  void TearDown() override {
    FrozenServerTest::TearDown();
    conn_.reset();
  }

  int64_t Exec(const std::string& sql) {
    auto st = conn_->createStatement();
    st->prepare(sql);
    return st->execute({});
  }
  // The move's first rows have landed (each batch commits on its own).
  bool MoveWrites() override {
    auto st = conn_->createStatement();
    st->prepare("select first 1 id from dst");
    st->execute({});
    std::vector<Value> row(1);
    return st->fetch(row);
  }

  std::string Script(const std::string& properties, const std::string& statements) const override {
    return "Connect1 \"zdbc:sqlite-3:///" + dir_.File("src.db") +
           "\";\nConnect2 \"zdbc:firebird-3.0://127.0.0.1:" + std::to_string(server_->fbPort) +
           "/" + database_ + "?UID=SYSDBA;PWD=" + server_->fbPassword + properties + "\";\n" +
           statements;
  }

  // The rows of an earlier run gone, so that the next one is seen writing anew.
  void Reset() { Exec("delete from dst"); }

  std::string database_;
  std::unique_ptr<driver::Connection> conn_;
};

TEST_F(FirebirdFrozenServer, TheReadTimeoutEndsAMoveToAFrozenServerAndIsNamed) {
  ExpectReadTimeoutEndsFrozenMove(Case());
}

TEST_F(FirebirdFrozenServer, AStopSignalEndsTheRunWithinASecondWhileTheServerIsFrozen) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Reset();
    ExpectSignalEndsFrozenMove(Case(), signal);
  }
}

TEST_F(FirebirdFrozenServer, TheConnectTimeoutEndsAConnectToAFrozenServerAndIsNamed) {
  ExpectConnectTimeoutEndsConnect(Case());
}

TEST_F(FirebirdFrozenServer, AStopSignalCancelsALongStatementOnTheServer) {
  // The statement runs for minutes; two seconds see it started.
  const SteadyClock::time_point start = SteadyClock::now();
  const FrozenRun run = ExpectSignalEndsRunningStatement(
      Case(),
      "Execute2 \"execute block as declare i bigint = 0; begin while (i < 100000000000) do "
      "i = i + 1; end\";\n",
      [&] { return SteadyClock::now() - start >= std::chrono::milliseconds(2000); });
  // The server's own words for a cancelled statement.
  EXPECT_TRUE(Holds(run.log, "operation was cancelled")) << run.log;
}

}  // namespace
}  // namespace tarlic::test
