// Unactivate / Activate on a real Firebird database: the kind words, the log lines, what the
// catalogue holds afterwards, and the end-of-run restore. What every server shares (switched
// off triggers do not fire, the restore after a failure, RestoreTriggers off) is in
// tests/conformance/CatalogTriggerTest.cpp.
#include <algorithm>
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"
#include "dialect/SwitchedOff.h"
#include "dialect/TriggerCatalog.h"
#include "interpreter/Interpreter.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

// T has one trigger of each of the six table kinds, one on two events (a kind of its own)
// and one already inactive; OTHER has one; F has one, and the one the server made for the
// cascading key of FC, which cannot be switched.
const std::vector<std::string> kSchema = {
    "create table T (ID integer not null primary key, V integer)",
    "create table OTHER (ID integer)",
    "create table F (ID integer not null primary key)",
    "create table FC (ID integer, F_ID integer references F (ID) on delete cascade)",
    "create trigger T_BI for T active before insert as begin end",
    "create trigger T_AI for T active after insert as begin end",
    "create trigger T_BU for T active before update as begin end",
    "create trigger T_AU for T active after update as begin end",
    "create trigger T_BD for T active before delete as begin end",
    "create trigger T_AD for T active after delete as begin end",
    "create trigger T_BIU for T active before insert or update as begin end",
    "create trigger T_OFF for T inactive before insert as begin end",
    "create trigger OTHER_BI for OTHER active before insert as begin end",
    "create trigger F_BI for F active before insert as begin end",
};

const std::vector<std::string> kAllActive = {"T_AD=0", "T_AI=0",  "T_AU=0", "T_BD=0",
                                             "T_BI=0", "T_BIU=0", "T_BU=0", "T_OFF=1"};

std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

std::vector<std::string> NamesOf(const std::string& line) {
  return line.empty() ? std::vector<std::string>{} : Split(line, ',');
}

class TriggerOperators : public FbOperatorsTest {
 protected:
  void SetUp() override { Create("dst.fdb")->ExecAll(kSchema); }

  std::string Script(const std::string& body) const { return ConnectLine(2, "dst.fdb") + body; }

  // The line after the first line equal to `line`.
  static std::string LineAfter(const RunResult& run, const std::string& line) {
    const auto it = std::find(run.lines.begin(), run.lines.end(), line);
    if (it == run.lines.end() || it + 1 == run.lines.end()) return "<missing>";
    return *(it + 1);
  }
};

struct KindCase {
  const char* words;
  const char* kindsText;
  std::vector<std::string> names;
};

// Every spelling of the kind words selects the same triggers; the log line shows the kinds
// in code order whatever order they were written in.
TEST_F(TriggerOperators, KindWordFormsSelectTheTriggersOfThoseKinds) {
  const std::vector<KindCase> cases = {
      {"", "", {"T_AD", "T_AI", "T_AU", "T_BD", "T_BI", "T_BIU", "T_BU"}},
      {"bi au", "bi,au", {"T_AU", "T_BI"}},
      {"After Update before INSERT", "bi,au", {"T_AU", "T_BI"}},
      {"BD ad", "bd,ad", {"T_AD", "T_BD"}},
      {"ai After Insert", "ai", {"T_AI"}},
      {"bu After Delete", "bu,ad", {"T_AD", "T_BU"}},
      {"Instead Insert iu ID", "ii,iu,id", {}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string("words: ") + c.words);
    // The table written in lower case is the same table.
    const RunResult run = Run(Script(std::string("Unactivate2 ") + c.words + " t;\n"));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::string head = "Unactivated " + std::to_string(c.names.size()) + " triggers " +
                             c.kindsText + " on table T in DB2";
    ASSERT_TRUE(HasLines(run.lines, {head})) << run.log;
    if (c.names.empty()) {
      // No names line: the run loop's empty line follows at once.
      EXPECT_EQ(LineAfter(run, head), "");
      EXPECT_TRUE(LinesStartingWith(run.lines, "Activate ").empty()) << run.log;
    } else {
      EXPECT_EQ(Sorted(NamesOf(LineAfter(run, head))), c.names);
      // RestoreTriggers is on by default: the restore switches them all on again.
      const std::string restore = "Activate " + std::to_string(c.names.size()) + " triggers from " +
                                  std::to_string(c.names.size()) + " (on DB2)";
      ASSERT_TRUE(HasLines(run.lines, {"", restore})) << run.log;
      EXPECT_EQ(Sorted(NamesOf(LineAfter(run, restore))), c.names);
    }
    EXPECT_EQ(Open("dst.fdb")->TriggerStates("T"), kAllActive);
  }
}

// Activate takes the recorded triggers of its table and kinds, newest first, and leaves the
// others recorded; without a kind word it takes every recorded trigger of the table.
TEST_F(TriggerOperators, ActivateSwitchesOnRecordedTriggersNewestFirst) {
  const RunResult run =
      Run(Script("RestoreTriggers off;\n"
                 "Unactivate2 T;\n"
                 "Unactivate2 OTHER;\n"
                 "Activate2 bi bu T;\n"
                 "Activate2 ad T;\n"
                 "Activate2 ii T;\n"
                 "Activate2 T;\n"
                 "Activate2 T;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::vector<std::string> order =
      NamesOf(LineAfter(run, "Unactivated 7 triggers  on table T in DB2"));
  ASSERT_EQ(order.size(), 7u) << run.log;
  // Expected names in newest-first order among `picked`.
  const auto newestFirst = [&order](std::vector<std::string> picked) {
    std::vector<std::string> names;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (std::find(picked.begin(), picked.end(), *it) != picked.end()) names.push_back(*it);
    return JoinComma(names);
  };

  EXPECT_TRUE(HasLines(
      run.lines, {"Activated 2 triggers bi,bu on table T in DB2", newestFirst({"T_BI", "T_BU"})}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Activated 1 triggers ad on table T in DB2", "T_AD"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Activated 0 triggers ii on table T in DB2", ""})) << run.log;
  // The trigger on two events has no kind word of its own; no kind word still reaches it.
  EXPECT_TRUE(HasLines(run.lines, {"Activated 4 triggers  on table T in DB2",
                                   newestFirst({"T_AI", "T_AU", "T_BD", "T_BIU"})}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Activated 0 triggers  on table T in DB2", ""})) << run.log;

  auto db = Open("dst.fdb");
  EXPECT_EQ(db->TriggerStates("T"), kAllActive);
  // Recorded for another table: untouched by the Activates of T.
  EXPECT_EQ(db->TriggerStates("OTHER"), std::vector<std::string>{"OTHER_BI=1"});
}

// A trigger whose switching fails is counted as found but neither named nor recorded; the
// restore at the end then has only the others to switch on.
TEST_F(TriggerOperators, AFailedSwitchIsCountedButNotRecorded) {
  const RunResult run = Run(Script("Unactivate2 F;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Unactivated 2 triggers  on table F in DB2", "F_BI"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 1 triggers from 1 (on DB2)", "F_BI"})) << run.log;
  EXPECT_EQ(Open("dst.fdb")->TriggerStates("F"), (std::vector<std::string>{"F_BI=0"}));
}

TEST_F(TriggerOperators, NothingFoundWritesOnlyTheCountLine) {
  const RunResult run = Run(Script("Unactivate2 NO_SUCH_TABLE;\nActivate2 NO_SUCH_TABLE;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Unactivated 0 triggers  on table NO_SUCH_TABLE in DB2", "",
                                   "Activated 0 triggers  on table NO_SUCH_TABLE in DB2", ""}))
      << run.log;
}

// The Result option silences the operators' lines, never the restore's.
TEST_F(TriggerOperators, ResultOffSilencesTheOperatorsButNotTheRestore) {
  const RunResult run =
      Run(Script("Result off;\nUnactivate2 bi T;\nUnactivate2 au T;\n"
                 "Activate2 au T;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Unactivated").empty()) << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Activated").empty()) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 1 triggers from 1 (on DB2)", "T_BI"})) << run.log;
  EXPECT_EQ(Open("dst.fdb")->TriggerStates("T"), kAllActive);
}

// The bookkeeping itself, seen from inside one process: what Unactivate records, what
// Activate removes, and that the end-of-run restore leaves the entries in place.
TEST_F(TriggerOperators, SwitchedTriggersBookkeeping) {
  WriteFileBytes(Path("in.tls"), Script("Unactivate2 bi bu T;\nUnactivate2 OTHER;\n"
                                        "Unactivate2 ad T;\nActivate2 bu T;\n"));
  SessionScope scope;
  ASSERT_TRUE(RunScript(Path("in.tls"), Path("in.log"))) << ReadFileBytes(Path("in.log"));

  const std::vector<TTriggerDesc>& db2 = scope.session().Switched->Slot(2).Triggers;
  std::vector<std::string> entries;
  for (const TTriggerDesc& d : db2)
    entries.push_back(d.TableName + "." + d.TriggerName + ":" + std::to_string(d.Kind));
  EXPECT_EQ(entries, (std::vector<std::string>{"T.T_BI:0", "OTHER.OTHER_BI:0", "T.T_AD:5"}));
  EXPECT_TRUE(scope.session().Switched->Slot(1).Triggers.empty());
  const std::string log = ReadFileBytes(Path("in.log"));
  EXPECT_TRUE(
      HasLines(LogLines(log), {"", "Activate 3 triggers from 3 (on DB2)", "T_BI,OTHER_BI,T_AD"}))
      << log;
}

// When the connection is gone (a reconnect that failed), nothing can be switched on: the
// restore must say so rather than count the triggers as on again.
TEST_F(TriggerOperators, NothingIsCountedAsSwitchedOnWithoutAConnection) {
  const RunResult run =
      Run(Script("BreakOnError off;\nUnactivate2 bi au T;\n"
                 "Connect2 \"zdbc:firebird-3.0:///" +
                 Path("missing/none.fdb") + "\";\nActivate2 bi T;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 0 triggers from 2 (on DB2)", ""})) << run.log;
  EXPECT_EQ(Open("dst.fdb")->TriggerStates("T"),
            (std::vector<std::string>{"T_AD=0", "T_AI=0", "T_AU=1", "T_BD=0", "T_BI=1", "T_BIU=0",
                                      "T_BU=0", "T_OFF=1"}));
}

// SQLite has no trigger catalogue here: Unactivate must not report "0 triggers" as if the
// table had none, while Activate (nothing recorded) and SyncGenerators (nothing to list)
// have nothing to do.
TEST_F(TriggerOperators, AServerWithoutTriggerCatalogueIsRefused) {
  const RunResult run = Run("BreakOnError off;\nConnect2 \"zdbc:sqlite-3:///" + Path("lite.db") +
                            "?create=true\";\n"
                            "Execute2 \"create table T (ID integer)\";\n"
                            "Unactivate2 T;\nActivate2 T;\n"
                            "Connect1 \"" +
                            Path("dst.fdb") + "\" SYSDBA " + kPassword +
                            ";\n"
                            "SyncGenerators1 *;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Triggers of table T in DB2 cannot be listed: the server "
                                   "kind has no trigger catalogue"}))
      << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Unactivated").empty()) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Activated 0 triggers  on table T in DB2", ""})) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 0 generators:", ""})) << run.log;
}

}  // namespace
}  // namespace tarlic::test
