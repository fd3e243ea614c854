// Stop signals during a long move, through the real executable: the run ends at a commit
// boundary, switches the trigger and the foreign key on again, finishes its log and ends
// with the ERROR summary; a second signal ends it at once and says what was left off.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

using std::chrono::steady_clock;

// tarlic started in the background on a script of the test folder with a log file there,
// so that the test can signal it while it runs.
class BackgroundRun {
 public:
  BackgroundRun(const ScratchDir& dir, const std::string& script) : dir_(dir) {
    WriteFileBytes(dir.File("script.tls"), script);
    const std::string out = dir.File("stdout");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || fd < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
      ::dup2(in, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(TARLIC_BINARY, TARLIC_BINARY, "script.tls", "out.log", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~BackgroundRun() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  std::string Log() const {
    try {
      return ReadFileBytes(dir_.File("out.log"));
    } catch (...) {
      return {};
    }
  }
  std::string Out() const { return ReadFileBytes(dir_.File("stdout")); }

  // Waits (within a generous guard against hangs) until the log holds `text`.
  bool WaitForLog(const std::string& text) const {
    const auto deadline = steady_clock::now() + std::chrono::seconds(60);
    while (steady_clock::now() < deadline) {
      if (Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void Signal(int signal) const { ::kill(pid_, signal); }

  // The exit code, or -1 when the process ended otherwise or hung.
  int Wait() {
    const auto deadline = steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
      if (steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  const ScratchDir& dir_;
  pid_t pid_ = -1;
  bool done_ = false;
};

constexpr int kCommitCount = 700;
const std::string kFinishLine = "FINISH TIME : ";
const std::string kError = "************** Work completed with ERROR **************";

// A source that never ends: only a signal can stop the move.
const std::string kEndlessSelect =
    "Select1 \"with recursive c(x) as (select 1 union all select x + 1 from c) "
    "select x as ID, 1 as P_ID, 'moved' as NAME from c\";\n";

class Interrupt : public E2ETest {
 protected:
  std::string FirebirdScript() const {
    return "Echo on;\nConnect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
           Url(Firebird(), "dst") + "\";\nUnactivate2 T;\nConstraint2 FK_T_P off;\nCommitCount " +
           std::to_string(kCommitCount) + ";\n" + kEndlessSelect +
           "BatchMove1 T \"\" batAppend;\nExecute2 \"delete from T\";\n";
  }

  // Starts the script, waits until the move runs and gives it time to commit some packets
  // (not needed for the checks, which hold at any moment, but it makes them telling).
  static void StartMove(BackgroundRun& run) {
    ASSERT_TRUE(run.WaitForLog("BatchMove1 T")) << run.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }

  struct Catalog {
    bool triggerActive = false;
    bool foreignKeyPresent = false;
    int64_t rows = 0;
  };
  Catalog FirebirdCatalog() {
    auto dest = Open(Firebird(), "dst");
    Catalog c;
    const auto trigger = dest->Query(
        "select coalesce(rdb$trigger_inactive, 0) from rdb$triggers "
        "where rdb$trigger_name = 'T_BI'");
    c.triggerActive = trigger.size() == 1 && trigger[0][0].asInt() == 0;
    c.foreignKeyPresent = !dest->Query(
                                   "select 1 from rdb$relation_constraints "
                                   "where rdb$constraint_name = 'FK_T_P' "
                                   "and rdb$constraint_type = 'FOREIGN KEY'")
                               .empty();
    c.rows = dest->Count("T");
    return c;
  }

  // The report's AppendCount, which must tell the rows that were committed.
  static int64_t ReportedAppends(const std::string& log) {
    const std::vector<std::string> values = ReportValues(log, "AppendCount  : ");
    return values.size() == 1 ? std::stoll(values[0]) : -1;
  }
};

struct SignalCase {
  int signal;
  const char* message;
};

TEST_F(Interrupt, ASignalEndsTheMoveAtACommitAndRestoresTriggerAndKey) {
  const SignalCase cases[] = {
      {SIGTERM, "Interrupted by signal SIGTERM"},
      {SIGINT, "Interrupted by signal SIGINT"},
      {SIGHUP, "Interrupted by signal SIGHUP"},
  };
  MakeFirebirdDestinationWithTriggerAndKey();
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.message);
    BackgroundRun run(dir_, FirebirdScript());
    StartMove(run);
    run.Signal(c.signal);
    EXPECT_EQ(run.Wait(), 1) << run.Out();
    const std::string log = run.Log();
    const std::vector<std::string> lines = LogLines(log);

    EXPECT_NE(run.Out().find(c.message), std::string::npos) << run.Out();
    EXPECT_NE(run.Out().find(kError), std::string::npos) << run.Out();
    // The move's report, the interruption, the restore, and the finish line; the statement
    // after the move never ran.
    EXPECT_TRUE(HasLines(lines, {c.message, "", "Activate 1 triggers from 1 (on DB2)", "T_BI"}))
        << log;
    EXPECT_EQ(lines.back().rfind(kFinishLine, 0), 0u) << log;
    EXPECT_EQ(log.find("delete from T"), std::string::npos) << log;

    const Catalog catalog = FirebirdCatalog();
    EXPECT_TRUE(catalog.triggerActive);
    EXPECT_TRUE(catalog.foreignKeyPresent);
    EXPECT_EQ(catalog.rows % kCommitCount, 0) << catalog.rows;
    EXPECT_EQ(ReportedAppends(log), catalog.rows) << log;

    Open(Firebird(), "dst")->Exec("delete from T");
  }
}

TEST_F(Interrupt, ASqliteOnlyRunEndsWithTheErrorSummaryAndAFinishedLog) {
  Open(Sqlite(), "src", true)->Exec("create table UNUSED (X integer)");
  Open(Sqlite(), "dst", true)
      ->Exec("create table T (ID integer not null primary key, P_ID integer, NAME text)");
  BackgroundRun run(dir_, "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                              Url(Sqlite(), "dst") + "\";\nCommitCount " +
                              std::to_string(kCommitCount) + ";\nEcho on;\n" + kEndlessSelect +
                              "BatchMove1 T \"\" batAppend;\n");
  StartMove(run);
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 1) << run.Out();
  const std::string log = run.Log();
  EXPECT_NE(run.Out().find(kError), std::string::npos) << run.Out();
  const std::vector<std::string> lines = LogLines(log);
  EXPECT_TRUE(HasLines(lines, {"Interrupted by signal SIGTERM"})) << log;
  EXPECT_EQ(lines.back().rfind(kFinishLine, 0), 0u) << log;

  const int64_t rows = Open(Sqlite(), "dst")->Count("T");
  EXPECT_EQ(rows % kCommitCount, 0) << rows;
  EXPECT_EQ(ReportedAppends(log), rows) << log;
}

// Two different signals are both delivered, so the second one reliably meets a run that
// has not finished: it ends the process without the restore, and the console names what
// stays switched off, as the catalogue confirms.
TEST_F(Interrupt, ASecondSignalEndsAtOnceSayingWhatWasLeftSwitchedOff) {
  MakeFirebirdDestinationWithTriggerAndKey();
  BackgroundRun run(dir_, FirebirdScript());
  StartMove(run);
  run.Signal(SIGTERM);
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(), 1) << run.Out();
  const std::string out = run.Out();
  EXPECT_NE(out.find("Left switched off:\n  triggers: T_BI on T in DB2\n"
                     "  constraints: FK_T_P in DB2\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(run.Log().find(kFinishLine), std::string::npos) << run.Log();

  const Catalog catalog = FirebirdCatalog();
  EXPECT_FALSE(catalog.triggerActive);
  EXPECT_FALSE(catalog.foreignKeyPresent);
}

}  // namespace
}  // namespace tarlic::test
