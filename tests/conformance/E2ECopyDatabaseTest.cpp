// CopyDatabase between every pair of backends, through the real executable: the copy holds
// the source's definitions (columns in order, types at least as wide, NOT NULL, keys,
// indexes, foreign keys) and its rows value for value, and each identity goes on after the
// highest key copied.
#include <string>
#include <vector>

#include "CopySchema.h"
#include "E2EFixture.h"
#include "util/Strings.h"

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
  EXPECT_NE(run.log.find("Copied 6 tables (6 created, 0 kept as they were): 15 rows, 0 problem "
                         "rows, 1 items not copied"),
            std::string::npos)
      << run.log;
  // In the source's letter case: PostgreSQL keeps the plain name in lower case.
  EXPECT_NE(UpperCase(run.log).find("NOT COPIED: VIEW V_ORDERS"), std::string::npos) << run.log;

  CatalogReader source(Source(), Url(Source(), "src"));
  CatalogReader copy(Dest(), Url(Dest(), "dst"));
  ExpectSameSchema(source, copy);
}

// SQLite -> PostgreSQL -> MariaDB -> Firebird -> SQLite: each copy made from the one before,
// and the last holds what the first held, value for value.
class CopyDatabaseChain : public E2ETest {};

TEST_F(CopyDatabaseChain, EveryValueArrivesUnchangedAfterFourCopies) {
  const std::vector<const Backend*> chain = {&Sqlite(), &BackendNamed("Postgres"),
                                             &BackendNamed("Mariadb"), &Firebird(), &Sqlite()};
  for (const Backend* backend : chain) TARLIC_REQUIRE_BACKEND(*backend);
  {
    auto first = Open(Sqlite(), "step0", true);
    MakeCopySchema(*first, Sqlite());
  }
  for (size_t i = 1; i < chain.size(); ++i) {
    SCOPED_TRACE(chain[i]->Name());
    const std::string from = "step" + std::to_string(i - 1);
    const std::string to = "step" + std::to_string(i);
    Open(*chain[i], to, true);
    const RunResult run = Run("Connect1 \"" + Url(*chain[i - 1], from) + "\";\nConnect2 \"" +
                              Url(*chain[i], to) + "\";\nCopyDatabase1;\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
  }
  CatalogReader first(Sqlite(), Url(Sqlite(), "step0"));
  CatalogReader last(Sqlite(), Url(Sqlite(), "step4"));
  // Firebird on the way keeps four digits of a second, which the schema's values fit.
  ExpectSameSchema(first, last, 4);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CopyDatabasePair,
                         ::testing::Combine(::testing::ValuesIn(Backends()),
                                            ::testing::ValuesIn(Backends())),
                         BackendPairName);

}  // namespace
}  // namespace tarlic::test
