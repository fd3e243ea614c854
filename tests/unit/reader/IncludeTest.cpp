// The include stack: an included input is read statement by statement and reading returns
// to the including input where it stopped.
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "ScratchDir.h"
#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class IncludeTest : public ReaderTest {
 protected:
  // Fetches every statement to the end, running `In <name>` statements as the In operator
  // would; returns the first token of each statement.
  std::vector<std::string> RunAll() {
    std::vector<std::string> seen;
    while (!reader().ScriptFinished()) {
      reader().FetchStatement();
      std::string keyword, argument;
      if (!reader().ReadToken(keyword)) continue;
      reader().ReadToken(argument);
      seen.push_back(keyword + (argument.empty() ? "" : " " + argument));
      if (SameText(keyword, "In")) reader().OpenScript(dir_.File(argument));
    }
    return seen;
  }
  ScratchDir dir_;
};

TEST_F(IncludeTest, NestedIncludesResumeTheirIncludingInputs) {
  WriteFileBytes(dir_.File("inner.txt"), "I1;\r\nI2");
  WriteFileBytes(dir_.File("middle.txt"), "M1;\r\nIn inner.txt;\r\nM2;\r\n");
  WriteFileBytes(dir_.File("main.txt"), "A;\r\nIn middle.txt;\r\nB;\r\n");
  reader().OpenScript(dir_.File("main.txt"));
  reader().PreScan();
  EXPECT_EQ(RunAll(), (std::vector<std::string>{"A", "In middle.txt", "M1", "In inner.txt", "I1",
                                                "I2", "M2", "B"}));
  EXPECT_TRUE(reader().FileStack.Empty());
  EXPECT_EQ(reader().ScriptName, dir_.File("main.txt"));
  EXPECT_TRUE(reader().PreScanned);
  EXPECT_EQ(reader().StatementIndex, 3u);  // included statements are not counted
}

TEST_F(IncludeTest, EchoWritesBackToWithTheIncludingName) {
  WriteFileBytes(dir_.File("inc.txt"), "X;");
  WriteFileBytes(dir_.File("main.txt"), "In inc.txt;\r\nY;");
  OpenLog(dir_.File("log.txt"));
  options()[optEcho] = true;
  reader().OpenScript(dir_.File("main.txt"));
  reader().PreScan();
  RunAll();
  CloseLog();
  const std::string log = ReadFileBytes(dir_.File("log.txt"));
  EXPECT_NE(log.find("\r\nBack to: " + dir_.File("main.txt") + "\r\n"), std::string::npos) << log;
}

TEST_F(IncludeTest, MissingIncludeLeavesTheStackAsItWas) {
  WriteFileBytes(dir_.File("main.txt"), "A;\r\nB;");
  reader().OpenScript(dir_.File("main.txt"));
  reader().PreScan();
  try {
    reader().OpenScript(dir_.File("gone.txt"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "File not found: " + dir_.File("gone.txt"));
  }
  EXPECT_TRUE(reader().FileStack.Empty());
  EXPECT_EQ(reader().FetchStatement(), "A\r\n");
}

TEST_F(IncludeTest, SelfIncludingScriptIsRefusedAtTheDepthLimit) {
  WriteFileBytes(dir_.File("self.txt"), "S;\r\nIn self.txt;\r\n");
  reader().OpenScript(dir_.File("self.txt"));
  reader().PreScan();
  try {
    RunAll();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open script \"" + dir_.File("self.txt") +
                  "\": 64 scripts are open already (does a script include itself?)");
  }
  EXPECT_EQ(reader().FileStack.Count(), ScriptReader::kMaxOpenInputs - 1);
  // The refused In changed nothing: the innermost input reads on and the stack unwinds.
  while (!reader().ScriptFinished()) reader().FetchStatement();
  EXPECT_TRUE(reader().FileStack.Empty());
}

TEST_F(IncludeTest, TrailingBlankLinesOfAnIncludedFileEndItWithoutATerminator) {
  WriteFileBytes(dir_.File("inc.txt"), "X;\r\n\r\n   \r\n// done\r\n");
  reader().OpenScript(dir_.File("inc.txt"));
  EXPECT_EQ(reader().FetchStatement(), "X\r\n");
  EXPECT_TRUE(reader().StatementTerminated());
  ASSERT_FALSE(reader().ScriptFinished());
  EXPECT_EQ(reader().FetchStatement(), "   \r\n");  // blanks only: the empty operator
  EXPECT_FALSE(reader().StatementTerminated());
  EXPECT_TRUE(reader().ScriptFinished());
}

}  // namespace
}  // namespace tarlic::test
