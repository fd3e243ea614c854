// Triggers switched off by Unactivate fire no more until they are switched on again, by
// Activate or by the restore at the end of the run, and then come back as they were, on every
// server that has a trigger catalogue. Each trigger writes its name into a log table when it
// fires, so a test counts what fired rather than trusting a flag.
#include <algorithm>
#include <string>
#include <vector>

#include "CatalogFixture.h"

namespace tarlic::test {
namespace {

// One trigger of each of the six table kinds on CAT_T, and one on CAT_O.
struct TriggerOf {
  const char* name;
  const char* table;
  const char* when;
};
const TriggerOf kTriggers[] = {
    {"T_BI", "CAT_T", "before insert"}, {"T_AI", "CAT_T", "after insert"},
    {"T_BU", "CAT_T", "before update"}, {"T_AU", "CAT_T", "after update"},
    {"T_BD", "CAT_T", "before delete"}, {"T_AD", "CAT_T", "after delete"},
    {"O_BI", "CAT_O", "before insert"},
};

// One round of statements that fires every trigger once.
const std::vector<std::string> kRound = {
    "insert into CAT_T values (1, 1)",
    "update CAT_T set V = 2",
    "delete from CAT_T",
    "insert into CAT_O values (1)",
};

std::string ScriptRound() {
  std::string script;
  for (const std::string& sql : kRound) script += "Execute2 \"" + sql + "\";\n";
  return script;
}

class CatalogTriggerTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    if (!Ready()) return;
    std::vector<std::string> ddl = {
        "create table CAT_T (ID integer not null primary key, V integer)",
        "create table CAT_O (ID integer)",
        "create table CAT_FIRED (NAME varchar(40))",
    };
    for (const TriggerOf& t : kTriggers)
      for (std::string& sql : Hooks().LoggingTrigger(t.name, t.table, t.when, "CAT_FIRED"))
        ddl.push_back(std::move(sql));
    Exec(*dst_, ddl);
    before_ = Catalogue("CAT_T");
    otherBefore_ = Catalogue("CAT_O");
    ASSERT_EQ(before_.size(), 6u);
    ASSERT_EQ(otherBefore_.size(), 1u);
  }

  Texts Catalogue(const char* table) const { return Rows(*dst_, Hooks().TriggerCatalog(table)); }

  // The names of the triggers that fired since the last call, once per firing, sorted.
  Texts Fired() const {
    Texts names = Rows(*dst_, "select NAME from CAT_FIRED");
    Exec(*dst_, {"delete from CAT_FIRED"});
    std::sort(names.begin(), names.end());
    return names;
  }

  // What Fired() gives after `rounds` rounds in one of which the triggers `off` were off.
  static Texts Firings(int rounds, const Texts& off) {
    Texts names;
    for (const TriggerOf& t : kTriggers) {
      const bool wasOff = std::find(off.begin(), off.end(), t.name) != off.end();
      names.insert(names.end(), rounds - (wasOff ? 1 : 0), t.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The trigger names as the catalogue spells them, sorted.
  Texts InCatalogue(const Texts& names) const {
    Texts spelled;
    for (const std::string& name : names) spelled.push_back(B().Unquoted(name));
    std::sort(spelled.begin(), spelled.end());
    return spelled;
  }

  std::string Head(const char* verb, size_t count, const std::string& kinds) const {
    return std::string(verb) + " " + std::to_string(count) + " triggers " + kinds + " on table " +
           Hooks().TableInLog(*dst_, "CAT_T") + " in DB2";
  }

  Texts before_;
  Texts otherBefore_;
};

TEST_P(CatalogTriggerTest, SwitchedOffTriggersDoNotFireUntilActivateSwitchesThemOn) {
  struct Case {
    const char* words;
    const char* kinds;  // as the log lines write them: in code order, whatever the script's
    Texts off;
  };
  const Case cases[] = {
      {"bi au", "bi,au", {"T_AU", "T_BI"}},
      {"AD bd", "bd,ad", {"T_AD", "T_BD"}},
      {"", "", {"T_AD", "T_AI", "T_AU", "T_BD", "T_BI", "T_BU"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("kinds: ") + c.words);
    const RunResult run = Run(std::string("Unactivate2 ") + c.words + " CAT_T;\n" + ScriptRound() +
                              "Activate2 " + c.words + " CAT_T;\n" + ScriptRound());
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::string off = Head("Unactivated", c.off.size(), c.kinds);
    const std::string on = Head("Activated", c.off.size(), c.kinds);
    ASSERT_TRUE(HasLines(run.lines, {off})) << run.log;
    EXPECT_EQ(SortedNames(LineAfter(run.lines, off)), InCatalogue(c.off)) << run.log;
    ASSERT_TRUE(HasLines(run.lines, {on})) << run.log;
    EXPECT_EQ(SortedNames(LineAfter(run.lines, on)), InCatalogue(c.off)) << run.log;
    // Activate took them all: nothing is left for the end of the run.
    EXPECT_TRUE(LinesStartingWith(run.lines, "Activate ").empty()) << run.log;

    EXPECT_EQ(Fired(), Firings(2, c.off));
    EXPECT_EQ(Catalogue("CAT_T"), before_);
    EXPECT_EQ(Catalogue("CAT_O"), otherBefore_);
  }
}

// The script breaks off at a failing statement with triggers of two tables still off: the
// end of the run switches them on, and they come back as they were.
TEST_P(CatalogTriggerTest, TheEndOfTheRunSwitchesThemOnAgainAfterAFailure) {
  const RunResult run = Run("Unactivate2 bi au CAT_T;\nUnactivate2 CAT_O;\n" + ScriptRound() +
                            "Execute2 \"insert into NO_SUCH_TABLE values (1)\";\n" + ScriptRound());
  EXPECT_EQ(run.exitCode, 1) << run.log;
  const std::string restore = "Activate 3 triggers from 3 (on DB2)";
  ASSERT_TRUE(HasLines(run.lines, {"", restore})) << run.log;
  EXPECT_EQ(SortedNames(LineAfter(run.lines, restore)), InCatalogue({"O_BI", "T_AU", "T_BI"}))
      << run.log;
  EXPECT_EQ(Catalogue("CAT_T"), before_);
  EXPECT_EQ(Catalogue("CAT_O"), otherBefore_);
  EXPECT_TRUE(RecoveryFiles().empty());

  // One round ran, with the three off; after the run all of them fire.
  EXPECT_EQ(Fired(), Firings(1, {"O_BI", "T_AU", "T_BI"}));
  Exec(*dst_, kRound);
  EXPECT_EQ(Fired(), Firings(1, {}));
}

TEST_P(CatalogTriggerTest, WithRestoreTriggersOffTheyStayOff) {
  const RunResult run = Run("RestoreTriggers off;\nUnactivate2 bi au CAT_T;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Activate ").empty()) << run.log;
  Exec(*dst_, kRound);
  EXPECT_EQ(Fired(), Firings(1, {"T_AU", "T_BI"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogTriggerTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
