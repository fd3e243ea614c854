#include "FrozenServerRun.h"

#include "DriverRows.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {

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
  run.ended = SteadyClock::now();
  try {
    run.log = ReadFileBytes(dir.File("out.log"));
  } catch (...) {
    // No log: the checks on it show what is missing.
  }
  return run;
}

}  // namespace tarlic::test
