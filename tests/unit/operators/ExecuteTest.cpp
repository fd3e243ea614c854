// What the statements do when they run, as far as they need no database.
#include <gtest/gtest.h>

#include <stdexcept>

#include "StatementParser.h"
#include "dataset/DataSet.h"
#include "interpreter/Interpreter.h"
#include "move/AccessMover.h"
#include "operators/OperatorSupport.h"
#include "slots/DataModule.h"

namespace tarlic {
namespace {

using test::LogOf;
using test::RunStatement;

// Runs script statements as text through RunStatement and checks what they leave behind.
// RunStatement gives back the failure text, empty on success; the tests then look at the flags in
// RunOptions(), the counters in CurrentSession(), the slots in DataModule() or the log text that
// LogOf catches. The statements of one test share one session, so their order matters: a connect
// that fails still creates the slot that later statements find. GoogleTest builds a new fixture
// for each test, so no slot, flag or counter passes from one test to the next.
class ExecuteTest : public ::testing::Test {
 protected:
  SessionScope scope_;
};

// Code that runs outside every scope gets no session made up on the side, whose state the
// next run would inherit; a scope ending gives back the one it replaced.
TEST(SessionScopeTest, ThereIsASessionOnlyInsideAScope) {
  EXPECT_THROW(CurrentSession(), std::logic_error);
  EXPECT_THROW(RunOptions(), std::logic_error);
  {
    SessionScope outer;
    // Compares addresses, not contents: two fresh sessions could look alike and still be different
    // objects.
    EXPECT_EQ(&CurrentSession(), &outer.session());
    {
      SessionScope inner;
      EXPECT_EQ(&CurrentSession(), &inner.session());
    }
    EXPECT_EQ(&CurrentSession(), &outer.session());
  }
  EXPECT_THROW(CurrentSession(), std::logic_error);
}

// A push saves the current value before setting the new one, and a pop puts the saved value back.
// The last script traces it: the flag starts off, two pushes save off and then on, "Echo off"
// changes the flag without saving, and the pops bring back on, then off. The third pop finds
// nothing left.
TEST_F(ExecuteTest, OptionPushAndPopUndoInReverseOrder) {
  struct Step {
    const char* statement;
    bool echoAfter;
    // Empty when the statement has to succeed.
    const char* failure;
  };
  const std::vector<std::vector<Step>> scripts = {
      {{"Echo push on", true, ""}, {"Echo pop", false, ""}},
      {{"Echo on", true, ""},
       {"Echo push off", false, ""},
       {"Echo push on", true, ""},
       {"Echo pop", false, ""},
       {"Echo pop", true, ""}},
      // An empty stack fails and leaves the flag alone.
      {{"Echo on", true, ""}, {"Echo pop", true, "List index out of bounds (-1)"}},
      // Each flag has its own stack.
      {{"Result push off", false, ""}, {"Echo pop", false, "List index out of bounds (-1)"}},
      // A stack keeps what was pushed until it is popped.
      {{"Echo push on", true, ""},
       {"Echo push on", true, ""},
       {"Echo off", false, ""},
       {"Echo pop", true, ""},
       {"Echo pop", false, ""},
       {"Echo pop", false, "List index out of bounds (-1)"}},
  };
  for (const auto& script : scripts) {
    // Replaces the fixture's session for one script, so that pushed values and flags left by the
    // script before do not count.
    SessionScope fresh;
    for (const Step& step : script) {
      SCOPED_TRACE(step.statement);
      EXPECT_EQ(RunStatement(step.statement), step.failure);
      EXPECT_EQ(RunOptions()[optEcho], step.echoAfter);
    }
  }
}

// Guards against a statement that writes to a neighbour's index: the flag named in the row must
// take the value, and the others must stay as they were.
TEST_F(ExecuteTest, FlagStatementsSetTheirOwnFlag) {
  const struct {
    const char* statement;
    int index;
    bool value;
  } cases[] = {
      {"Echo on", optEcho, true},
      {"Result off", optResult, false},
      {"Error off", optError, false},
      {"BreakOnError off", optBreakOnError, false},
      {"WaitOnExit off", optWaitOnExit, false},
      {"RestoreTriggers off", optRestoreTriggers, false},
  };
  for (const auto& c : cases) {
    SessionScope fresh;
    // A copy, taken before the statement runs; a reference would show the changed flags and make
    // the comparison below pass without meaning.
    const TRunOptions before = RunOptions();
    ASSERT_EQ(RunStatement(c.statement), "") << c.statement;
    // Flags are numbered from 1, so the loop includes kRunOptionCount itself.
    for (int i = 1; i <= kRunOptionCount; ++i) {
      EXPECT_EQ(RunOptions()[i], i == c.index ? c.value : before[i]) << c.statement << " " << i;
    }
  }
}

// CommitCount writes to the slots that exist when it runs and is not remembered for slots created
// later.
TEST_F(ExecuteTest, CommitCountReachesOnlyExistingSlots) {
  EXPECT_EQ(RunStatement("CommitCount 500"), "");  // no slot yet: nothing to set

  // A connect creates its slot even when it cannot open the connection.
  EXPECT_NE(RunStatement("Connect1 nowhere"), "");
  EXPECT_EQ(RunStatement("CommitCount 500"), "");
  EXPECT_EQ(DataModule().GetMoveUnit(1).Mover->CommitCount(), 500);

  EXPECT_NE(RunStatement("Connect2 nowhere"), "");
  // Slot 2 came after "CommitCount 500", so it still has the starting value of 100.
  EXPECT_EQ(DataModule().GetMoveUnit(2).Mover->CommitCount(), 100);
  EXPECT_EQ(RunStatement("CommitCount 0"), "");
  EXPECT_EQ(DataModule().GetMoveUnit(1).Mover->CommitCount(), 0);
  EXPECT_EQ(DataModule().GetMoveUnit(2).Mover->CommitCount(), 0);
}

// Connecting only the second slot leaves a gap before it. The statement must neither fail at the
// gap nor stop there.
TEST_F(ExecuteTest, CommitCountPassesOverEmptyEntries) {
  EXPECT_NE(RunStatement("Connect2 nowhere"), "");  // entry 1 stays empty
  EXPECT_EQ(RunStatement("CommitCount 7"), "");
  EXPECT_EQ(DataModule().GetMoveUnit(2).Mover->CommitCount(), 7);
}

TEST_F(ExecuteTest, ConnectLogsTheUrlWithoutThePassword) {
  std::string failure;
  // The failure is caught by reference, so one run yields both the log and the error text. The
  // password must appear in neither.
  const std::string log =
      LogOf([&] { failure = RunStatement("Connect2 dbhost:C:\\db\\main.gdb SYSDBA secret"); });
  EXPECT_NE(log.find("Use connection: zdbc:interbase-6://dbhost/C:\\db\\main.gdb"
                     "?UID=SYSDBA;PWD=********;codepage=win1251\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
  EXPECT_NE(failure, "");
  EXPECT_EQ(failure.find("secret"), std::string::npos) << failure;
  EXPECT_EQ(log.find("Connected successfully"), std::string::npos) << log;
}

TEST_F(ExecuteTest, ConnectLogsTheUrlWhateverTheResultOption) {
  ASSERT_EQ(RunStatement("Result off"), "");
  const std::string log = LogOf([] { RunStatement("Connect1 main.fdb SYSDBA pw"); });
  // The expected text stops at the mask, so this test does not depend on the code page item after
  // it.
  EXPECT_NE(log.find("Use connection: zdbc:interbase-6:///main.fdb?UID=SYSDBA;PWD=********"),
            std::string::npos)
      << log;
}

// Without a user no URL is composed, so none is logged, and the failure quotes the connect string
// just as the script gave it. The password in the second statement does not change that.
TEST_F(ExecuteTest, ConnectWithoutUserPassesTheStringUnchanged) {
  // An empty quoted user counts as no user.
  for (const char* statement : {"Connect1 nowhere", "Connect1 nowhere \"\" pw"}) {
    std::string failure;
    const std::string log = LogOf([&] { failure = RunStatement(statement); });
    EXPECT_EQ(log.find("Use connection"), std::string::npos) << statement << "\n" << log;
    EXPECT_EQ(failure, "Не возможно открыть соединение \"nowhere\"") << statement;
  }
}

// TransactionDepth counts nested starts and is indexed from 0, so connection 2 is entry 1. A start
// looks the slot up only when the depth is 0, a commit only when it is 1; at other depths they
// just count.
TEST_F(ExecuteTest, TransactionsLookUpTheSlotOnlyAtTheOuterLevel) {
  Session& session = CurrentSession();
  // No slot: the outermost start fails and the counter stays.
  EXPECT_EQ(RunStatement("StartTransaction2"), "Неверный номер подключения \"2\"");
  EXPECT_EQ(session.TransactionDepth[1], 0);

  // A commit without a start counts below zero without touching any slot, and so does the
  // start that follows it.
  EXPECT_EQ(RunStatement("Commit1"), "");
  EXPECT_EQ(session.TransactionDepth[0], -1);
  EXPECT_EQ(RunStatement("StartTransaction1"), "");
  EXPECT_EQ(session.TransactionDepth[0], 0);
  EXPECT_EQ(RunStatement("Commit1"), "");
  EXPECT_EQ(session.TransactionDepth[0], -1);

  // The commit that would end the outermost transaction looks the slot up.
  session.TransactionDepth[1] = 1;
  EXPECT_EQ(RunStatement("Commit2"), "Неверный номер подключения \"2\"");
  // The failed commit must leave the depth at 1, as the transaction has not ended.
  EXPECT_EQ(session.TransactionDepth[1], 1);
  // At depth 2 the pair goes to 3 and back to 2. Neither step is an outermost one, so the missing
  // slot goes unnoticed.
  session.TransactionDepth[1] = 2;
  EXPECT_EQ(RunStatement("StartTransaction2"), "");
  EXPECT_EQ(RunStatement("Commit2"), "");
  EXPECT_EQ(session.TransactionDepth[1], 2);
}

// Here the slot exists but its connection never opened. The depth still goes 1, 2, 1, 0, and no
// line about a transaction is logged.
TEST_F(ExecuteTest, TransactionsOnASlotWithoutConnectionCountButWriteNothing) {
  EXPECT_NE(RunStatement("Connect2 nowhere"), "");
  const std::string log = LogOf([] {
    EXPECT_EQ(RunStatement("StartTransaction2"), "");
    EXPECT_EQ(RunStatement("StartTransaction2"), "");
    EXPECT_EQ(CurrentSession().TransactionDepth[1], 2);
    EXPECT_EQ(RunStatement("Commit2"), "");
    EXPECT_EQ(RunStatement("Commit2"), "");
  });
  EXPECT_EQ(CurrentSession().TransactionDepth[1], 0);
  EXPECT_EQ(log.find("transaction"), std::string::npos) << log;
}

// The rollback must not throw, whether there is no slot or a slot without an open connection. In
// the second case the depth stays at 1 and nothing is logged.
TEST_F(ExecuteTest, EmptyStatementRollbackSwallowsEverything) {
  EXPECT_NO_THROW(RollbackOpenTransactions());  // no slot at all
  EXPECT_NE(RunStatement("Connect2 nowhere"), "");
  CurrentSession().TransactionDepth[1] = 1;
  const std::string log = LogOf([] { EXPECT_NO_THROW(RollbackOpenTransactions()); });
  EXPECT_EQ(CurrentSession().TransactionDepth[1], 1);
  // The first letter is left out so that the search finds the word with a capital or a small t.
  EXPECT_EQ(log.find("ransaction"), std::string::npos) << log;
}

// The message comes even with Result off and with no slot for either connection, and the statement
// still counts as a success.
TEST_F(ExecuteTest, ForceWritesSaysNotSupportedAlways) {
  ASSERT_EQ(RunStatement("Result off"), "");
  const std::string log = LogOf([] {
    EXPECT_EQ(RunStatement("ForceWrites2 off"), "");
    EXPECT_EQ(RunStatement("ForceWrites1 on"), "");
  });
  EXPECT_NE(log.find("Not supported\r\nNot supported\r\n"), std::string::npos) << log;
}

// No statement here creates a slot, so each lookup fails, and the number in the message tells
// which connection was looked up first.
TEST_F(ExecuteTest, DatabaseStatementsFailWithoutTheirSlot) {
  const struct {
    const char* statement;
    const char* failure;
  } cases[] = {
      {"Select1 q", "Неверный номер подключения \"1\""},
      {"Execute2 q", "Неверный номер подключения \"2\""},
      // Test puts the script's error string first, whatever the failure.
      {"Test1 q \"\" e", "e\r\nНеверный номер подключения \"1\""},
      // Moves resolve the destination table on the other connection first.
      {"BatchMove1 T \"\" batAppend", "Неверный номер подключения \"2\""},
      {"BatchMove2 T \"\" batAppend", "Неверный номер подключения \"1\""},
      {"Unactivate2 T", "Неверный номер подключения \"2\""},
      {"Activate1 T", "Неверный номер подключения \"1\""},
      {"Constraint2 FK on", "Неверный номер подключения \"2\""},
      {"SyncGenerators1 *", "Неверный номер подключения \"1\""},
      {"PrepareSelect2 Q q", "Неверный номер подключения \"2\""},
      {"PacketBM1 Q S ID 5 D \"\" batAppend on on", "Неверный номер подключения \"2\""},
  };
  for (const auto& c : cases) EXPECT_EQ(RunStatement(c.statement), c.failure) << c.statement;
}

TEST_F(ExecuteTest, UnprepareSelectReleasesRegisteredNamesAndPassesOverOthers) {
  EXPECT_EQ(RunStatement("UnprepareSelect Q,R"), "");
  TPreparedQueries& queries = DataModule().PreparedQueries;
  // Registered directly, since a PrepareSelect statement would need an open connection. The list
  // then names "q" in small letters and an unknown R: Q must go, R must not cause a failure, and S
  // must stay.
  queries.Add("Q", std::make_unique<TDataSet>());
  queries.Add("S", std::make_unique<TDataSet>());
  EXPECT_EQ(RunStatement("UnprepareSelect \"q, R\""), "");
  EXPECT_EQ(queries.Find("Q"), nullptr);
  EXPECT_NE(queries.Find("S"), nullptr);
}

TEST_F(ExecuteTest, ReqComparesWithTheProgramVersion) {
  const FileVersion program = ProgramVersion();
  EXPECT_EQ(RunStatement("Req " + program.Text()), "");
  // Parts left out count as 0, so major and minor alone are never above the running version.
  EXPECT_EQ(
      RunStatement("Req " + std::to_string(program.Major) + "." + std::to_string(program.Minor)),
      "");

  // One build higher is the smallest step past the program's own version, so this also proves that
  // the last part is compared.
  const std::string newer = std::to_string(program.Major) + "." + std::to_string(program.Minor) +
                            "." + std::to_string(program.Release) + "." +
                            std::to_string(program.Build + 1);
  EXPECT_EQ(RunStatement("Req " + newer),
            "Wrong program version \"" + program.Text() + "\", expected \"" + newer + "\"");
  const std::string otherMajor = std::to_string(program.Major + 1);
  EXPECT_EQ(RunStatement("Req " + otherMajor), "Wrong program version \"" + program.Text() +
                                                   "\", expected \"" + otherMajor + ".0.0.0\"");
  // An empty part between two dots is not taken as 0 but fails as a number.
  EXPECT_EQ(RunStatement("Req 5..1"), "'' is not a valid integer value");
}

TEST_F(ExecuteTest, IncludeOfAMissingFileFails) {
  EXPECT_EQ(RunStatement("In /nonexistent/part.txt"), "File not found: /nonexistent/part.txt");
}

}  // namespace
}  // namespace tarlic
