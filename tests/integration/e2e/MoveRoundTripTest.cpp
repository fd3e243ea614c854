// Moves of a table with every value type between the served servers, in all four
// directions: what lands equals what left, value for value.
#include <string>

#include "AllTypes.h"
#include "E2EFixture.h"

namespace tarlic::test {
namespace {

// Proves that a move keeps every cell, by seeding a source table, running the executable on a
// script and reading the destination back. The test body takes its source and destination kinds
// from the parameter, and those two values pick the file names, the URLs and the DDL. Its own
// connections close before the run, and a new one then compares TARGET with AllTypesRows.
struct Direction {
  DbKind source;
  DbKind dest;
};

std::string FileName(DbKind kind, const char* stem) {
  return std::string(stem) + (kind == DbKind::Sqlite ? ".db" : ".fdb");
}

class MoveRoundTrip : public E2ETest, public ::testing::WithParamInterface<Direction> {};

TEST_P(MoveRoundTrip, EveryTypeArrivesUnchanged) {
  const auto [sourceKind, destKind] = GetParam();
  const std::string src = FileName(sourceKind, "src");
  const std::string dst = FileName(destKind, "dst");
  {
    auto source = Open(sourceKind, src, true);
    source->Exec(AllTypesDdl(sourceKind, "ALLTYPES"));
    InsertAllTypes(*source, "ALLTYPES");
    auto dest = Open(destKind, dst, true);
    dest->Exec(AllTypesDdl(destKind, "TARGET"));
  }

  const RunResult run = Run("Connect1 \"" + Url(sourceKind, src) + "\";\n" + "Connect2 \"" +
                            Url(destKind, dst) + "\";\n" +
                            "Select1 \"select * from ALLTYPES order by ID\";\n"
                            "BatchMove1 TARGET \"\" batAppend;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  // The count is a literal, so a row added to AllTypesRows has to be added here too.
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"4"});
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"0"});
  EXPECT_EQ(ReportValues(run.log, "Used Index   : "), std::vector<std::string>{"ID"});

  auto dest = Open(destKind, dst);
  const std::vector<Row> rows = dest->Query("select * from TARGET order by ID");
  const std::vector<Row>& expected = AllTypesRows();
  // Fatal on a mismatch, because the loop below indexes expected by the row numbers of rows.
  ASSERT_EQ(rows.size(), expected.size());
  // Used only in failure messages, but indexed by column position, so the names must follow the
  // table's column order and cover each column.
  const char* columns[] = {"ID",    "BIG",   "NAME",  "AMOUNT",  "RATIO", "BORN",
                           "CLOCK", "STAMP", "NOTES", "PAYLOAD", "FLAG"};
  for (size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), expected[r].size());
    for (size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_EQ(rows[r][c], expected[r][c]) << "row " << r + 1 << ", column " << columns[c];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, MoveRoundTrip,
                         ::testing::Values(Direction{DbKind::Sqlite, DbKind::Firebird},
                                           Direction{DbKind::Firebird, DbKind::Sqlite},
                                           Direction{DbKind::Firebird, DbKind::Firebird},
                                           Direction{DbKind::Sqlite, DbKind::Sqlite}),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                           // gtest needs a unique name for each instance, so both kinds go into
                           // it.
                           return std::string(DbKindName(info.param.source)) + "To" +
                                  DbKindName(info.param.dest);
                         });

}  // namespace
}  // namespace tarlic::test
