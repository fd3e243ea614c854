/*
 * Runs tarlic against a server that is frozen in mid-work and checks that a timeout or a signal
 * ends the run in time. The checks hand RunTarlicIn a callback that is polled while the process
 * runs: it freezes the server or picks the moment for a signal, and returns 0 for no signal. The
 * times it records are then compared with the end of the process, and the server is thawed before
 * any check can leave the function.
 */
#include "FrozenServerRun.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "DriverRows.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {

// One recursive query inserts two million rows, so that the move is still writing when a callback
// looks for it.
void MakeLongSource(const std::string& path) {
  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = path;
  params.properties = {{"create", "true"}};
  auto sqlite = driver::OpenSqliteConnection(params);
  ExecSql(*sqlite, "create table S (ID integer primary key, NAME varchar(40))", {});
  ExecSql(*sqlite,
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000) "
          "insert into S select i, 'name ' || i from n",
          {});
}

FrozenRun RunTarlicIn(const ScratchDir& dir, const std::string& script,
                      std::function<int()> signalWhen) {
  WriteFileBytes(dir.File("script.tls"), script);
  ProcessOptions options;
  options.workDir = dir.path();
  options.args = {"script.tls", "out.log"};
  options.timeoutSeconds = 120;
  options.signalWhen = std::move(signalWhen);
  FrozenRun run;
  run.process = RunProcess(TARLIC_BINARY, options);
  // Taken before the log is read, so that reading does not count towards the measured wait.
  run.ended = SteadyClock::now();
  try {
    run.log = ReadFileBytes(dir.File("out.log"));
  } catch (...) {
    // No log: the checks on it show what is missing.
  }
  return run;
}

void ExpectReadTimeoutEndsFrozenMove(const FrozenServerCase& c) {
  SteadyClock::time_point frozenAt{};
  const FrozenRun run = RunTarlicIn(c.dir, c.script(";read_timeout=3", kLongMove), [&] {
    // The default time point means not frozen yet. Testing it first also keeps moveWrites from
    // being called once the server no longer answers.
    if (frozenAt == SteadyClock::time_point{} && c.moveWrites()) {
      c.server.Freeze();
      frozenAt = SteadyClock::now();
    }
    return 0;
  });
  c.server.Thaw();
  // A fatal check, since without a freeze the wait below would be counted from the clock's epoch.
  ASSERT_NE(frozenAt, SteadyClock::time_point{}) << "the move was never seen writing\n" << run.log;
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_FALSE(run.process.timedOut);
  // Not sooner than the timeout, and not much later (a guard, not a measurement).
  const auto waited = MillisecondsBetween(frozenAt, run.ended);
  // Half a second below the three-second timeout, because the last read may have begun before
  // frozenAt was taken.
  EXPECT_GE(waited, 2500) << run.log;
  EXPECT_LT(waited, 15000) << run.log;
  EXPECT_TRUE(Holds(run.log, "read_timeout=3")) << run.log;
  EXPECT_TRUE(Holds(run.process.out, "Work completed with ERROR")) << run.process.out;
}

void ExpectSignalEndsFrozenMove(const FrozenServerCase& c, int signal) {
  SteadyClock::time_point frozenAt{};
  SteadyClock::time_point signalledAt{};
  // No read timeout: only the signal can end the wait.
  const FrozenRun run = RunTarlicIn(c.dir, c.script("", kLongMove), [&] {
    if (frozenAt == SteadyClock::time_point{}) {
      if (c.moveWrites()) {
        c.server.Freeze();
        frozenAt = SteadyClock::now();
      }
      return 0;
    }
    // Half a second frozen gives the move time to run into a wait on the silent server, so the
    // signal arrives during that wait.
    if (SteadyClock::now() - frozenAt < std::chrono::milliseconds(500)) return 0;
    signalledAt = SteadyClock::now();
    return signal;
  });
  c.server.Thaw();
  ASSERT_NE(signalledAt, SteadyClock::time_point{}) << "the move was never seen writing\n"
                                                    << run.log;
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_LT(MillisecondsBetween(signalledAt, run.ended), 5000) << run.log;
  EXPECT_TRUE(Holds(
      run.log, std::string("Interrupted by signal ") + (signal == SIGINT ? "SIGINT" : "SIGTERM")))
      << run.log;
}

// The server is frozen before tarlic starts, so the connection attempt itself must time out. The
// limit of twelve seconds covers the start of the process as well as the two-second timeout.
void ExpectConnectTimeoutEndsConnect(const FrozenServerCase& c) {
  c.server.Freeze();
  const SteadyClock::time_point start = SteadyClock::now();
  const FrozenRun run =
      RunTarlicIn(c.dir, c.script(";connect_timeout=2", kLongMove), [] { return 0; });
  c.server.Thaw();
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_LT(MillisecondsBetween(start, run.ended), 12000) << run.log;
  EXPECT_TRUE(Holds(run.log, "connect_timeout=2")) << run.log;
}

FrozenRun ExpectSignalEndsRunningStatement(const FrozenServerCase& c, const std::string& statements,
                                           const std::function<bool()>& running) {
  SteadyClock::time_point signalledAt{};
  FrozenRun run = RunTarlicIn(c.dir, c.script("", statements), [&] {
    // Once the signal is out, later polls return 0: SIGINT is sent a single time and signalledAt
    // keeps its moment.
    if (signalledAt != SteadyClock::time_point{} || !running()) return 0;
    signalledAt = SteadyClock::now();
    return SIGINT;
  });
  // Not a fatal check, because those need a function returning void and this one hands the run
  // back for further checks.
  EXPECT_NE(signalledAt, SteadyClock::time_point{}) << "the statement was never seen running\n"
                                                    << run.log;
  EXPECT_EQ(run.process.exitCode, 1) << run.log;
  EXPECT_LT(MillisecondsBetween(signalledAt, run.ended), 5000) << run.log;
  EXPECT_TRUE(Holds(run.log, "Interrupted by signal SIGINT")) << run.log;
  return run;
}

}  // namespace tarlic::test
