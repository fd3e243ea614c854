// --help lists what a run accepts, and states what a script writer gets wrong most:
// CommitCount's default of 100 belongs to each connection from its Connect, and applies to a
// move outside a transaction.
#include <gtest/gtest.h>

#include <string>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

TEST(HelpText, ListsEveryModeAndStatesCommitCountsDefault) {
  ScratchDir dir;
  const ProcessResult run = RunTarlicIn(dir.path().string(), {"--help"});
  ASSERT_EQ(run.exitCode, 0);
  for (const char* mode :
       {"batAppend ", "batUpdate ", "batAppendUpdate ", "batDelete ", "batCopy", "Compare1/2"})
    EXPECT_NE(run.out.find(mode), std::string::npos) << mode;
  EXPECT_NE(run.out.find("outside a transaction (100 per connection from its Connect)"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace tarlic::test
