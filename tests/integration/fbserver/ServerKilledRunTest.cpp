// A run on a database reached through the server, killed (kill -9) while a trigger is off
// and a foreign key dropped: its recovery file names the database by the server's path and
// says so; with the server's address written before that path, as the file tells the DBA,
// isql-fb gives both back.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DriverRows.h"
#include "RunProcess.h"
#include "ScriptRun.h"
#include "ServerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

using Texts = std::vector<std::string>;

// Checks that a recovery file left by a killed run can repair a database reached through a server.
// The test builds a table with an active trigger and a cascading foreign key, records their state
// from the system tables, and has the run killed once the key is dropped and the trigger is off.
// It then writes the server's address into the file's CONNECT line, feeds the edited copy to
// isql-fb and expects the recorded state again.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, as it would match everywhere and the loop would not
  // end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class ServerKilledRun : public FirebirdServerFixture {
 protected:
  // Trigger lines come first, "=0" for active and "=1" for off, then one line per foreign key
  // column. Each call opens its own connection, so it sees what is committed by then.
  Texts State() {
    auto db = Open("dst.fdb");
    Texts state;
    for (const Row& row : QueryRows(*db,
                                    "select trim(RDB$TRIGGER_NAME) || '=' || RDB$TRIGGER_INACTIVE "
                                    "from RDB$TRIGGERS where RDB$RELATION_NAME = 'T' and "
                                    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
      state.push_back(row[0].asText());
    for (const Row& row : QueryRows(*db,
                                    "select trim(c.RDB$CONSTRAINT_NAME) || ' ' || "
                                    "trim(s.RDB$FIELD_NAME) || ' ' || trim(r.RDB$DELETE_RULE) "
                                    "from RDB$RELATION_CONSTRAINTS c join RDB$REF_CONSTRAINTS r "
                                    "on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME join "
                                    "RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                    "order by 1"))
      state.push_back(row[0].asText());
    return state;
  }
};

TEST_F(ServerKilledRun, ItsRecoveryFileRestoresThroughTheServer) {
  {
    auto db = Open("dst.fdb", true);
    // The quoted lower-case names only match if the recovery file quotes them too, since Firebird
    // folds unquoted names to upper case.
    for (const char* sql :
         {"create table \"parent\" (ID integer not null primary key)",
          "create table T (ID integer not null primary key, P_ID integer, constraint "
          "\"fk_lower\" foreign key (P_ID) references \"parent\" (ID) on delete cascade)",
          "create trigger \"trg_lower\" for T active before insert as begin end"})
      ExecSql(*db, sql);
  }
  const Texts before = State();
  ASSERT_EQ(before, (Texts{"trg_lower=0", "fk_lower P_ID CASCADE"}));

  const std::string url = "zdbc:firebird-3.0://" + server_ + "/" + dir_.File("dst.fdb") +
                          "?UID=" + user_ + ";PWD=" + password_;
  const ProcessResult killed = RunScriptKilledAt(
      TARLIC_BINARY, dir_,
      "Connect2 \"" + url + "\";\nUnactivate2 T;\nConstraint2 fk_lower off;\nIn Con;\n",
      "DROP CONSTRAINT \"fk_lower\"");
  ASSERT_EQ(killed.signal, SIGKILL) << ReadFileBytes(dir_.File("out.log"));
  // No foreign key line is left, so the drop was committed before the kill.
  ASSERT_EQ(State(), (Texts{"trg_lower=1"}));

  const Texts files = RecoveryFilesIn(dir_);
  ASSERT_EQ(files.size(), 1u);
  const std::string& file = files[0];
  const std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find("-- Reached through a server"), std::string::npos) << text;
  const std::string path = "CONNECT '" + dir_.File("dst.fdb") + "';";
  // Without this exact line ReplaceAll would change nothing, and isql-fb would be given the path
  // without the server's address.
  ASSERT_NE(text.find(path), std::string::npos) << text;

  // host:port as a script writes it, host/port: as isql-fb does.
  const std::string address = ReplaceAll(server_, ":", "/");
  WriteFileBytes(dir_.File("edited.sql"),
                 ReplaceAll(text, path, "CONNECT '" + address + ":" + dir_.File("dst.fdb") + "';"));
  ProcessOptions isql;
  isql.workDir = dir_.path().string();
  // The login goes on the command line because the CONNECT line holds only the database.
  isql.args = {"-user", user_, "-password", password_, "-i", dir_.File("edited.sql")};
  const ProcessResult restored = RunProcess("/usr/bin/isql-fb", isql);
  EXPECT_EQ(restored.exitCode, 0) << restored.out << restored.err << text;
  // Comparing the full state also covers the delete rule, so a key restored without CASCADE would
  // fail.
  EXPECT_EQ(State(), before) << text;
}

}  // namespace
}  // namespace tarlic::test
