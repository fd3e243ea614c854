// --help lists only what a run accepts, and states what a script writer gets wrong most:
// CommitCount's default of 100 belongs to each connection from its Connect, and applies to a
// move outside a transaction.
#include <gtest/gtest.h>

#include <string>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

TEST(HelpText, ListsNoRefusedModeAndStatesCommitCountsDefault) {
  ScratchDir dir;
  const ProcessResult run = RunTarlicIn(dir.path().string(), {"--help"});
  ASSERT_EQ(run.exitCode, 0);
  // A run refuses batCopy ("use batAppendUpdate"): the help must not offer it.
  EXPECT_EQ(run.out.find("batCopy"), std::string::npos) << run.out;
  for (const char* mode : {"batAppend ", "batUpdate ", "batAppendUpdate ", "batDelete"})
    EXPECT_NE(run.out.find(mode), std::string::npos) << mode;
  EXPECT_NE(run.out.find("outside a transaction (100 per connection from its Connect)"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace tarlic::test
