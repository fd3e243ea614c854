// A REAL of a SQLite decimal column moved into an exact NUMERIC of another backend keeps
// every digit the double holds: 12345678901234.5678 is stored in SQLite as the double
// 12345678901234.568359375, whose shortest text 12345678901234.568 lands at scale 4, where
// 15 digits would have made it 12345678901234.6000.
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class RealDigits : public BackendTest {};

TEST_P(RealDigits, ARealMovesFromSqliteIntoANumericWithAllItsDigits) {
  TestDb src(dir_, BackendNamed("Sqlite"), "source");
  TestDb dst(dir_, B(), "dest");
  src.Exec("create table S (ID integer, N NUMERIC(18,4))");
  src.Exec(
      "insert into S values (1, 12345678901234.5678), (2, 0.1), (3, -0.0001), "
      "(4, 0.25e0), (5, -99999999999.9999)");
  dst.Exec("create table D (ID integer not null primary key, N NUMERIC(18,4))");
  ASSERT_EQ(src.Scalar("select count(*) from S where typeof(N) = 'real'"), 5);

  PlainMove move(src, dst, "select ID, N from S order by ID", "D", batAppend);
  const TDBAMove& mover = move.mover;

  EXPECT_TRUE(mover.Result().Problems.empty()) << mover.Result().Problems[0];
  EXPECT_EQ(mover.Result().AppendCount, 5);
  EXPECT_EQ(dst.Rows("select ID, N from D order by ID"),
            (std::vector<Row>{{Int(1), Dec("12345678901234.5680")},
                              {Int(2), Dec("0.1000")},
                              {Int(3), Dec("-0.0001")},
                              {Int(4), Dec("0.2500")},
                              {Int(5), Dec("-99999999999.9999")}}));
}

// Into every backend that keeps a NUMERIC exact (SQLite would store a REAL again).
INSTANTIATE_TEST_SUITE_P(Backends, RealDigits, ::testing::ValuesIn([] {
                           std::vector<const Backend*> exact;
                           for (const Backend* b : Backends())
                             if (b->DriverName() != "sqlite") exact.push_back(b);
                           return exact;
                         }()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
