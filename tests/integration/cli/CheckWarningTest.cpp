// tarlic --check warns of what runs otherwise than it reads, without failing the check: text
// after a ";" on its line (never read) and a CommitCount that no Connect precedes (it reaches
// no connection). Statement words are matched whole, so a word with letters added or missing
// is an error, not a warning.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

struct WarningCase {
  const char* name;
  const char* script;
  std::vector<std::string> lines;  // the check's output, closing line included
  int exitCode;
};

const char* const kCommitWarning =
    "warning: CommitCount before any Connect reaches no connection: each connection gets 100 "
    "at its Connect; write CommitCount after the Connect statements";

const std::vector<WarningCase>& Cases() {
  static const std::vector<WarningCase> cases = {
      {"SecondStatementOnALine",
       "Echo on; Result off;\n",
       {"s.tls:1:10: warning: text after \";\" on the same line is ignored: \"Result off;\" (a "
        "statement starts on a new line)",
        "Script check: no errors, 1 warning (1 statement in 1 file)"},
       0},
      {"AfterAQuotedSemicolon",
       "Execute1 \"a;b\";  x\n",
       {"s.tls:1:18: warning: text after \";\" on the same line is ignored: \"x\" (a statement "
        "starts on a new line)",
        "Script check: no errors, 1 warning (1 statement in 1 file)"},
       0},
      {"OnALineOfItsOwnAfterAMultiLineStatement",
       "Execute1\n  \"select 1\"; Echo on\nEcho off;\n",
       {"s.tls:2:15: warning: text after \";\" on the same line is ignored: \"Echo on\" (a "
        "statement starts on a new line)",
        "Script check: no errors, 1 warning (2 statements in 1 file)"},
       0},
      {"ACommentOrBlanksAfterTheSemicolonAreNoText",
       "Echo on;   // why\nResult off;   \n",
       {"Script check: no errors (2 statements in 1 file)"},
       0},
      {"CommitCountBeforeAnyConnect",
       "Echo on;\n  CommitCount 500;\nConnect1 \"zdbc:sqlite-3:///a.db\";\n",
       {std::string("s.tls:2:3: ") + kCommitWarning,
        "Script check: no errors, 1 warning (3 statements in 1 file)"},
       0},
      {"CommitCountAfterAConnect",
       "Connect1 \"zdbc:sqlite-3:///a.db\";\nCommitCount 500;\n",
       {"Script check: no errors (2 statements in 1 file)"},
       0},
      {"WarningsBesideAnError",
       "CommitCount 5; Echo on;\nSelekt1;\n",
       {std::string("s.tls:1:1: ") + kCommitWarning,
        "s.tls:1:16: warning: text after \";\" on the same line is ignored: \"Echo on;\" (a "
        "statement starts on a new line)",
        "s.tls:2:1: Unknown operator: \"Selekt1\". Line: 1; Char: 1",
        "Script check: 1 error, 2 warnings (2 statements in 1 file)"},
       1},
      {"AKeywordWithALetterMoreIsNoKeyword",
       "Connect1x \"zdbc:sqlite-3:///a.db\";\n",
       {"s.tls:1:1: Unknown operator: \"Connect1x\". Line: 1; Char: 1",
        "Script check: 1 error (1 statement in 1 file)"},
       1},
      {"AKeywordWithALetterLessIsNoKeyword",
       "Connect \"zdbc:sqlite-3:///a.db\";\n",
       {"s.tls:1:1: Unknown operator: \"Connect\". Line: 1; Char: 1",
        "Script check: 1 error (1 statement in 1 file)"},
       1},
      {"AModeWordIsMatchedWhole",
       "BatchMove1 T \"\" batAppendX;\n",
       {"s.tls:1:17: Line: 1,Char: 27 - \"batch mode\" expected, but \"batAppendX\" found",
        "Script check: 1 error (1 statement in 1 file)"},
       1},
      {"AnOptionWordIsMatchedWhole",
       "Echo onn;\n",
       {"s.tls:1:6: Line: 1,Char: 9 - \"on/off/push/pop\" expected, but \"onn\" found",
        "Script check: 1 error (1 statement in 1 file)"},
       1},
  };
  return cases;
}

class CheckWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CheckWarningTest, OutputAndExitCode) {
  const WarningCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir.File("s.tls"), c.script);
  const ProcessResult run = RunTarlicIn(dir.path().string(), {"--check", "s.tls"});
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, c.lines) << run.out;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, CheckWarningTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WarningCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarlic::test
