// A refused row whose key holds a huge value: the move report's problem line names the row
// by the key's start and length, not by the whole value.
#include <gtest/gtest.h>

#include <string>

#include "E2EFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

class LongProblemValueTest : public E2ETest {};

TEST_F(LongProblemValueTest, TheProblemLineCutsTheKeysValue) {
  const std::string key(100'000, 'k');
  auto source = Open(Sqlite(), "src", true);
  source->Exec("create table SRC (K varchar(200000) primary key, V integer)");
  source->Exec("insert into SRC values (?, 1)", {Text(key)});
  Open(Sqlite(), "dst", true)
      ->Exec("create table T (K varchar(200000) primary key check (length(K) < 10), V integer)");
  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Sqlite(), "dst") +
          "\";\nSelect1 \"select * from SRC\";\n"
          "BatchMove1 T \"\" batAppendUpdate off off;\n");
  ASSERT_EQ(run.exitCode, 2) << run.log.substr(0, 2000);
  EXPECT_NE(run.log.find("K=" + std::string(197, 'k') + "... (100000 characters)"),
            std::string::npos)
      << run.log.substr(0, 2000);
  EXPECT_EQ(run.log.find(std::string(198, 'k')), std::string::npos);
  EXPECT_LT(run.log.size(), 3000u);
}

}  // namespace
}  // namespace tarlic::test
