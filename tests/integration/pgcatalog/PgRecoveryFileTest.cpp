// A run that ends while triggers are off and foreign keys dropped (killed with SIGKILL, its
// server connection lost, or told not to restore) leaves a recovery file that psql runs as it
// is: afterwards every trigger fires in the mode it had (always, replica, ordinary) and every
// key is back with its exact definition. What the run restored itself is not in the file, and
// a run that restores everything leaves none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "LogLines.h"
#include "PgCatalogFixture.h"
#include "RunProcess.h"
#include "ScopedEnv.h"

namespace tarlic::test {
namespace {

class PgRecoveryFile : public PgCatalogTest {
 protected:
  void SetUp() override {
    PgCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pg_->Exec(
        "create function pass() returns trigger language plpgsql as $$begin return new; end$$;"
        "create table parent (x int, y int, primary key (x, y));"
        "create table \"Order Lines\" (id int primary key, a int, b int,"
        " constraint \"Fk Parent\" foreign key (b, a) references parent (y, x)"
        "  on update set null on delete cascade deferrable initially deferred,"
        " constraint fk_full foreign key (a, b) references parent (x, y) match full);"
        "alter table \"Order Lines\" add constraint \"Ünchecked\" foreign key (a, b)"
        " references parent (x, y) not valid;"
        "create trigger \"Always \"\"Q\"\"\" before insert on \"Order Lines\" for each row "
        "execute function pass();"
        "alter table \"Order Lines\" enable always trigger \"Always \"\"Q\"\"\";"
        "create trigger \"user\" before update on \"Order Lines\" for each row execute function "
        "pass();"
        "create trigger t_replica before delete on \"Order Lines\" for each row execute "
        "function pass();"
        "alter table \"Order Lines\" enable replica trigger t_replica;");
    triggers_ = Triggers();
    keys_ = ForeignKeys();
    ASSERT_EQ(keys_.size(), 3u);
  }

  // Triggers and keys as the catalogue holds them: the mode of each trigger, the server's
  // text of each key with its name.
  Texts Triggers() { return TriggerStates("\"Order Lines\""); }

  Texts RecoveryFiles() const {
    Texts files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("tarlic-recovery-") && name.ends_with(".sql"))
        files.push_back(entry.path().string());
    }
    return files;
  }

  // The blocks of the recovery file, by their statements.
  size_t Statements(const std::string& file) const {
    size_t count = 0;
    for (const std::string& line : LogLines(ReadFileBytes(file)))
      if (line.starts_with("ALTER TABLE ")) ++count;
    return count;
  }

  // The script run by tarlic in the test's folder, killed with SIGKILL once `killWhen` says
  // so.
  ProcessResult RunUntil(const std::string& body, std::function<bool()> killWhen) {
    WriteFileBytes(dir_.File("script.tls"), ConnectLine(2, *db_) + body);
    ProcessOptions options;
    options.workDir = dir_.path().string();
    options.args = {"script.tls", "out.log"};
    options.killWhen = std::move(killWhen);
    options.timeoutSeconds = 60;
    return RunProcess(TARLIC_BINARY, options);
  }

  // Whether the run has come as far as the log line that starts with `line`.
  std::function<bool()> LogHas(const std::string& line) const {
    return [this, line] {
      try {
        return !LinesStartingWith(LogLines(ReadFileBytes(dir_.File("out.log"))), line).empty();
      } catch (...) {
        return false;  // no log yet
      }
    };
  }

  // Runs the file with psql as a DBA would, started on another database: the file names its
  // own. Every statement must run.
  void RunWithPsql(const std::string& file) {
    ScopedEnv password("PGPASSWORD", server_.password);
    ProcessOptions options;
    options.workDir = dir_.path().string();
    options.args = {"-X", "-q",         "-v", "ON_ERROR_STOP=1",
                    "-h", server_.host, "-p", std::to_string(server_.port),
                    "-U", server_.user, "-d", "postgres",
                    "-f", file};
    const ProcessResult psql = RunProcess("/usr/bin/psql", options);
    EXPECT_EQ(psql.exitCode, 0) << psql.out << psql.err;
  }

  // The sessions the killed run left on the server, which would otherwise sleep on.
  void EndOtherSessions() {
    pg_->Exec(
        "select pg_terminate_backend(pid) from pg_stat_activity where datname = "
        "current_database() and pid <> pg_backend_pid()");
  }

  Texts triggers_;
  Texts keys_;
};

// Everything switched off, one trigger and one key back already, then the run waits on the
// server until it is ended.
const std::string kSwitchOffAndWait =
    "Result on;\n"
    // A session in the replica role sees the triggers that fire always or only for
    // replication; one in the origin role the always and the ordinary ones.
    "Execute2 \"set session_replication_role = replica\";\n"
    "Unactivate2 \"Order Lines\";\n"
    "Execute2 \"set session_replication_role = origin\";\n"
    "Unactivate2 \"Order Lines\";\n"
    "Constraint2 \"Fk Parent\" off;\n"
    "Constraint2 fk_full off;\n"
    "Constraint2 Ünchecked off;\n"
    "Activate2 bu \"Order Lines\";\n"
    "Constraint2 fk_full on;\n"
    "Execute2 \"select pg_sleep(600)\";\n";

// Three triggers and three keys off, one of each back: four entries.
constexpr size_t kEntriesLeft = 4;

TEST_F(PgRecoveryFile, ARunEndedEarlyLeavesAFileThatPsqlRunsToRestoreEverything) {
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "server connection lost");
    // The last statement before the wait.
    const std::function<bool()> complete = LogHas("ALTER TABLE public.\"Order Lines\" ADD");
    bool lost = false;
    const ProcessResult run = RunUntil(kSwitchOffAndWait, [&] {
      if (killed || lost || !complete()) return killed && complete();
      // The server ends the run's session while it waits: its restore at the end cannot
      // reach the server.
      lost = pg_->Scalar(
                 "select count(pg_terminate_backend(pid)) from pg_stat_activity where "
                 "datname = current_database() and query = 'select pg_sleep(600)' and "
                 "state = 'active'") == "1";
      return false;
    });
    const std::string log = ReadFileBytes(dir_.File("out.log"));
    if (killed) {
      ASSERT_EQ(run.signal, SIGKILL) << run.out << log;
    } else {
      ASSERT_EQ(run.exitCode, 1) << run.out << log;
    }
    EndOtherSessions();
    EXPECT_EQ(Triggers(), (Texts{"Always \"Q\"=D", "t_replica=D", "user=O"})) << log;
    EXPECT_EQ(ForeignKeys(), (Texts{keys_[1]})) << log;

    const Texts files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Statements(files[0]), kEntriesLeft);
    RunWithPsql(files[0]);
    EXPECT_EQ(Triggers(), triggers_);
    EXPECT_EQ(ForeignKeys(), keys_);
    std::filesystem::remove(files[0]);
  }
}

// The file holds what is off at each moment and goes with the last entry; a run told not to
// restore its triggers leaves them in it.
TEST_F(PgRecoveryFile, TheFileHoldsWhatIsOffAndGoesWhenAllIsBack) {
  const RunResult restored =
      Run("Unactivate2 \"Order Lines\";\n"
          "Constraint2 fk_full off;\n"
          "Activate2 bi bu bd \"Order Lines\";\n");  // the key comes back at the end
  ASSERT_EQ(restored.exitCode, 0) << restored.log;
  EXPECT_TRUE(RecoveryFiles().empty());
  EXPECT_EQ(Triggers(), triggers_);
  EXPECT_EQ(ForeignKeys(), keys_);

  const RunResult left =
      Run("RestoreTriggers off;\n"
          "Execute2 \"set session_replication_role = replica\";\n"
          "Unactivate2 bi bd \"Order Lines\";\n"
          "Constraint2 fk_full off;\n"
          "Constraint2 fk_full on;\n");
  ASSERT_EQ(left.exitCode, 0) << left.log;
  EXPECT_EQ(Triggers(), (Texts{"Always \"Q\"=D", "t_replica=D", "user=O"}));
  const Texts files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Statements(files[0]), 2u);
  RunWithPsql(files[0]);
  EXPECT_EQ(Triggers(), triggers_);
}

}  // namespace
}  // namespace tarlic::test
