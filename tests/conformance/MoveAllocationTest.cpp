// The row loop allocates nothing per row: parameter values are copied into the commands'
// reused buffers and the same prepared commands run again. Counted with a global operator
// new that counts only while a move runs.
#include "CountingNew.h"
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class AllocationTest : public MoveTest {
 protected:
  static constexpr int kRows = 2000;

  void SetUp() override {
    MoveTest::SetUp();
    if (!Ready()) return;
    // The backend's timestamp keeps the microseconds written below (MySQL's TIMESTAMP
    // keeps whole seconds).
    src_.Exec("create table S (ID integer, N numeric(18,4), V varchar(30), D " + Types().timestamp +
              ")");
    dst_.Exec(
        "create table T (ID integer primary key, N numeric(18,4), V varchar(30), "
        "D " +
        Types().timestamp + ")");
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) {
      Value n, d;
      n.setDecimal(Decimal{i * 12345, 4});
      d.setTimestamp(Timestamp{Date{2000, 1, 1}, Time{1, 2, 3, static_cast<uint32_t>(i * 100)}});
      // Lengths vary, so a buffer that is not reused would show.
      rows.push_back({Int(i), n, Text(std::string(static_cast<size_t>(i % 29), 'x')), d});
    }
    src_.Connection()->StartTransaction();
    src_.Insert("S", {"ID", "N", "V", "D"}, rows);
    src_.Connection()->Commit();
  }
};

TEST_P(AllocationTest, RowsAfterTheFirstAllocateNothing) {
  for (TBatchMode mode : {batAppend, batUpdate}) {
    SCOPED_TRACE(::testing::Message() << "batch mode " << int(mode));
    Point("select * from S", "T");
    mover_.Settings.BatchMode = mode;
    std::vector<long> marks;
    marks.reserve(kRows);
    mover_.OnExecute = [&](const TUpdateRec&) { marks.push_back(g_allocations.load()); };
    g_counting = true;
    mover_.Execute();
    g_counting = false;
    ASSERT_EQ(marks.size(), size_t{kRows});
    EXPECT_TRUE(mover_.Result().Problems.empty());
    // 1800 rows and 18 commits between the marks; a commit may allocate, a row may not.
    EXPECT_LE(marks[1900] - marks[100], 18);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, AllocationTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
