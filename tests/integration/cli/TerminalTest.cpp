// What only a person at a terminal sees: the live line of a running move and the prompt of
// the wait for Enter. Under a pipe, and in the log, neither appears.
#include <gtest/gtest.h>

#include <string>

#include "E2EFixture.h"
#include "PtyRun.h"

namespace tarlic::test {
namespace {

class Terminal : public E2ETest {
 protected:
  void SetUp() override {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(20))");
    source->Exec(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
        "insert into SRC select i, 'row ' || i from n");
    auto dest = Open(Sqlite(), "dst", true);
    dest->Exec("create table DST (ID integer primary key, NAME varchar(20))");
    dest->Exec("create table PACKED (ID integer primary key, NAME varchar(20))");
    WriteFileBytes(Path("move.tls"),
                   "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                       Url(Sqlite(), "dst") +
                       "\";\nSelect1 \"select * from SRC order by ID\";\n"
                       "BatchMove1 DST \"\" batAppend off off;\n"
                       "PrepareSelect1 Q \"select * from SRC where ID > :Key1 and ID <= :Key2\";\n"
                       "PacketBM1 Q SRC ID 1000 PACKED \"\" batAppend off off;\n");
  }
};

// The live line: "\r" then the table (and packet) with its figures.
bool HasLiveLine(const std::string& text, const std::string& what) {
  return text.find("\r" + what + "  read ") != std::string::npos;
}

TEST_F(Terminal, MoveShowsALiveLineOnlyAtATerminalAndNeverInTheLog) {
  const PtyResult tty = RunInPty(TARLIC_BINARY, {"move.tls", "out.log"}, dir_.path().string(),
                                 "Press Enter to close");
  ASSERT_FALSE(tty.timedOut) << tty.output;
  EXPECT_EQ(tty.exitCode, 0) << tty.output;
  EXPECT_TRUE(HasLiveLine(tty.output, "DST")) << tty.output;
  for (const char* packet : {"packet 1  PACKED", "packet 2  PACKED", "packet 3  PACKED"})
    EXPECT_TRUE(HasLiveLine(tty.output, packet)) << packet << "\n" << tty.output;
  EXPECT_NE(tty.output.find(" rows/s  00:00:"), std::string::npos) << tty.output;
  // Each move clears its line before anything else is written: blanks over it, back to the
  // line's start, and the summary line after the last one is whole.
  const size_t last = tty.output.rfind(" rows/s  ");
  ASSERT_NE(last, std::string::npos);
  const size_t blank = tty.output.find('\r', last);
  ASSERT_NE(blank, std::string::npos);
  const size_t back = tty.output.find('\r', blank + 1);
  ASSERT_NE(back, std::string::npos) << tty.output;
  EXPECT_EQ(tty.output.find_first_not_of(' ', blank + 1), back) << tty.output;
  EXPECT_NE(tty.output.find("Work completed successfully", back), std::string::npos);
  const std::string log = ReadFileBytes(Path("out.log"));
  EXPECT_EQ(log.find("rows/s"), std::string::npos) << log;
  EXPECT_EQ(log.find("  read "), std::string::npos) << log;
  EXPECT_EQ(Open(Sqlite(), "dst")->Count("DST"), 3000);
  EXPECT_EQ(Open(Sqlite(), "dst")->Count("PACKED"), 3000);
}

TEST_F(Terminal, PipesSeeNeitherLiveLineNorPrompt) {
  // RunScriptIn itself requires standard error to stay empty.
  const RunResult run = Run(ReadFileBytes(Path("move.tls")));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.find("rows/s"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Press Enter"), std::string::npos) << run.out;
  EXPECT_EQ(run.log.find("rows/s"), std::string::npos) << run.log;
}

TEST_F(Terminal, TheWaitForEnterSaysSoAndEndsWithEnter) {
  WriteFileBytes(Path("empty.tls"), "Define X=1;\n");
  const PtyResult waits = RunInPty(TARLIC_BINARY, {"empty.tls", "out.log"}, dir_.path().string(),
                                   "Press Enter to close");
  ASSERT_FALSE(waits.timedOut) << waits.output;
  EXPECT_TRUE(waits.answered) << waits.output;
  EXPECT_EQ(waits.exitCode, 0);
  const size_t summary = waits.output.find("Work completed successfully");
  ASSERT_NE(summary, std::string::npos) << waits.output;
  EXPECT_NE(waits.output.find("Press Enter to close", summary), std::string::npos);

  // Switched off by the script: no prompt, no wait.
  WriteFileBytes(Path("nowait.tls"), "WaitOnExit off;\n");
  const PtyResult done = RunInPty(TARLIC_BINARY, {"nowait.tls", "out.log"}, dir_.path().string());
  ASSERT_FALSE(done.timedOut) << done.output;
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(done.output.find("Press Enter"), std::string::npos) << done.output;
}

}  // namespace
}  // namespace tarlic::test
