// CopyDatabase between every pair of backends, through the real executable: the copy holds
// the source's definitions (columns in order, types at least as wide, NOT NULL, keys,
// indexes, foreign keys) and its rows value for value, and each identity goes on after the
// highest key copied.
#include <string>

#include "CopySchema.h"
#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class CopyDatabasePair : public BackendPairE2ETest {};

TEST_P(CopyDatabasePair, CopyHoldsTheSourceDefinitionsAndRows) {
  {
    auto source = Open(Source(), "src", true);
    MakeCopySchema(*source, Source());
  }
  Open(Dest(), "dst", true);
  const RunResult run = Run("Connect1 \"" + Url(Source(), "src") + "\";\nConnect2 \"" +
                            Url(Dest(), "dst") + "\";\nCopyDatabase1;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_NE(run.log.find("Copied 6 tables (6 created, 0 kept as they were): 14 rows, 0 problem "
                         "rows, 0 items not copied"),
            std::string::npos)
      << run.log;

  CatalogReader source(Source(), Url(Source(), "src"));
  CatalogReader copy(Dest(), Url(Dest(), "dst"));
  ExpectSameSchema(source, copy);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CopyDatabasePair,
                         ::testing::Combine(::testing::ValuesIn(Backends()),
                                            ::testing::ValuesIn(Backends())),
                         BackendPairName);

}  // namespace
}  // namespace tarlic::test
