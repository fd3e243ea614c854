// Moves through the real tarlic executable between every pair of backends, and scripts on
// every backend: what lands equals what left, a row's own refusal stays a problem row, and
// a passing test leaves its table free for DDL.
#include <string>

#include "AllTypes.h"
#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class MoveRoundTrip : public BackendPairE2ETest {};

TEST_P(MoveRoundTrip, EveryTypeArrivesUnchanged) {
  {
    auto source = Open(Source(), "src", true);
    source->Exec(AllTypesDdl(Source(), "ALLTYPES"));
    InsertAllTypes(*source, "ALLTYPES");
    auto dest = Open(Dest(), "dst", true);
    dest->Exec(AllTypesDdl(Dest(), "TARGET"));
  }

  const RunResult run = Run("Connect1 \"" + Url(Source(), "src") + "\";\n" + "Connect2 \"" +
                            Url(Dest(), "dst") + "\";\n" +
                            "Select1 \"select * from ALLTYPES order by ID\";\n"
                            "BatchMove1 TARGET \"\" batAppend;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"4"});
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"0"});
  EXPECT_EQ(ReportValues(run.log, "Used Index   : "),
            std::vector<std::string>{Dest().Unquoted("ID")});

  auto dest = Open(Dest(), "dst");
  const std::vector<Row> rows = dest->Query("select * from TARGET order by ID");
  const std::vector<Row>& expected = AllTypesRows();
  ASSERT_EQ(rows.size(), expected.size());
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
                         ::testing::Combine(::testing::ValuesIn(Backends()),
                                            ::testing::ValuesIn(Backends())),
                         BackendPairName);

class MoveIntoBackend : public BackendE2ETest {};

// A key that is taken already refuses that one row: a problem, the other rows moved.
TEST_P(MoveIntoBackend, ARowsOwnRefusalStaysAProblemRow) {
  constexpr int kRows = 60;
  {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(600))");
    for (int id = 1; id <= kRows; ++id)
      source->Exec("insert into SRC values (?,?)",
                   {Int(id), Text(std::string(500, 'a' + id % 26))});
    auto dest = Open(*GetParam(), "dst", true);
    dest->Exec("create table T (ID integer not null primary key, NAME varchar(600))");
    dest->Exec("insert into T values (7, 'there already')");
  }
  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(*GetParam(), "dst") +
          "\";\nCommitCount 10;\n"
          "Select1 \"select * from SRC order by ID\";\n"
          "BatchMove1 T \"\" batAppend off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"1"}) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "),
            std::vector<std::string>{std::to_string(kRows - 1)})
      << run.log;
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T"), kRows);
}

TEST_P(MoveIntoBackend, APassingTestLeavesNoTableInUse) {
  // Tests that pass on their first rows without reading to the end: the tested table must
  // still take DDL afterwards.
  {
    auto db = Open(*GetParam(), "t", true);
    db->Exec("create table T (ID integer not null primary key)");
    for (int id = 1; id <= 3; ++id) db->Exec("insert into T values (?)", {Int(id)});
  }
  const RunResult run = Run("Connect1 \"" + Url(*GetParam(), "t") +
                            "\";\n"
                            "Test1 \"select ID from T\" \"\" \"no rows\";\n"
                            "Test1 \"select ID, ID from T\" \"\" \"no rows\";\n"
                            "Execute1 \"drop table T\";\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Backends, MoveIntoBackend, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
