// What lands equals what left, value for value: every column type, extremes, NULLs, empty
// strings and megabyte blobs, moved between each pair of servers, inserted and then
// updated (values turning NULL and NULLs turning values).
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "MoveFixture.h"

namespace tarlic::test {
namespace {

// Whole lines are added until the size reaches 1 MiB, so the text may run slightly over and no
// multi-byte character is cut. The running number makes each line different, which would expose
// lost or swapped pieces, and the CRLF ends would expose line-end conversion.
std::string MegabyteOfText() {
  std::string text;
  for (int i = 0; text.size() < 1024 * 1024; ++i)
    text += "Строка " + std::to_string(i) + " of the text blob\r\n";
  return text;
}
// A fixed formula makes repeated calls return equal bytes, which matters because the expected rows
// are built anew for each comparison. Index 1 gives 7919 >> 5 = 247.
std::string MegabyteOfBytes() {
  std::string bytes(1024 * 1024, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
  return bytes;
}

// This must match the column order in CreateTable, since both the move and the check read with
// "select *" and compare by position.
const std::vector<std::string> kColumns = {"ID", "I64", "N",  "F",  "D",  "TM",
                                           "TS", "T1",  "TU", "BT", "BB", "BO"};

// Rows 0 to 3, without their ID; row 3 is all NULL. Firebird keeps time to 100 µs; doubles
// have the digits that both backends give back.
std::vector<Row> Values(int doubleDigits) {
  // Each row has eleven values, one for each column after ID. Row(11) builds eleven default
  // values, which are NULL; the empty strings and empty blob in row 1 must stay distinct from
  // those.
  return {
      {Int(std::numeric_limits<int64_t>::min()), Dec("-99999999999999.9999"),
       Dbl(DoubleKept(-DBL_MAX, doubleDigits)), Day(1812, 9, 7), Clock(0, 0, 0, 0),
       Stamp(1812, 9, 7, TimeOf(12, 30, 45, 123400)), Text("Привет, мир"), Text("Привет, 世界 — ✓"),
       Text(MegabyteOfText()), Bin(MegabyteOfBytes()), Bool(false)},
      {Int(std::numeric_limits<int64_t>::max()), Dec("99999999999999.9999"),
       Dbl(DoubleKept(DBL_MIN, doubleDigits)), Day(1, 1, 1), Clock(23, 59, 59, 999900),
       Stamp(9999, 12, 31, TimeOf(23, 59, 59, 999900)), Text(""), Text(""), Text(""), Bin(""),
       Bool(true)},
      {Int(0), Dec("0.0001"), Dbl(DoubleKept(1.0 / 3, doubleDigits)), Day(1899, 12, 30),
       Clock(12, 0, 0, 100), Stamp(1600, 2, 29, TimeOf(0, 0, 0, 100)), Text(" padded "), Text("x"),
       Text("short"), Bin(std::string("\0\x01\xff\0", 4)), Bool(false)},
      Row(11),
  };
}

// Row r with ID r, taking the values of row (r + shift) % 4.
std::vector<Row> Rows(int shift, int doubleDigits) {
  // With shift 1, ID 0 takes values row 1, ID 2 takes the all-NULL row 3, and ID 3 wraps round to
  // row 0.
  const std::vector<Row> values = Values(doubleDigits);
  std::vector<Row> rows;
  for (int r = 0; r < 4; ++r) {
    Row row{Int(r)};
    for (const Value& v : values[(r + shift) % 4]) row.push_back(v);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Describe(const Value& v) {
  return ::testing::PrintToString(v);
}

// The source's backend and the destination's: every pair of backends.
using Direction = std::tuple<const Backend*, const Backend*>;

class ExactnessTest : public ::testing::TestWithParam<Direction> {
 protected:
  void SetUp() override {
    // Both backends are checked before either database is made. The names "source" and "dest" keep
    // the two apart in the shared directory when a backend is paired with itself.
    TARLIC_REQUIRE_BACKEND(*std::get<0>(GetParam()));
    TARLIC_REQUIRE_BACKEND(*std::get<1>(GetParam()));
    src_.Make(dir_, *std::get<0>(GetParam()), "source");
    dst_.Make(dir_, *std::get<1>(GetParam()), "dest");
  }

  // Both sides get the same column names and order, each with its own backend's type names. The
  // primary key on ID is what identifies a row when the second move updates.
  static void CreateTable(const TestDb& db, const Backend& b) {
    const TypeNames& t = b.Types();
    db.Exec("create table EX (ID integer not null primary key, I64 " + t.bigInt + ", N " + t.money +
            ", F " + t.floating + ", D " + t.date + ", TM " + t.time + ", TS " + t.timestamp +
            ", T1 " + t.oneByteText + ", TU " + t.text + ", BT " + t.textBlob + ", BB " +
            t.binaryBlob + ", BO " + t.boolean + ")");
  }

  // The EX table on both sides; the digits of a double that both keep.
  int CreateTables() {
    CreateTable(src_, *std::get<0>(GetParam()));
    CreateTable(dst_, *std::get<1>(GetParam()));
    return std::min(std::get<0>(GetParam())->DoubleDigits(),
                    std::get<1>(GetParam())->DoubleDigits());
  }

  void Move(TBatchMode mode) {
    PlainMove move(src_, dst_, "select * from EX order by ID", "EX", mode);
    const TDBAMove& mover = move.mover;
    EXPECT_EQ(mover.Result().Problems, std::vector<std::string>{});
    EXPECT_EQ(mode == batAppend ? mover.Result().AppendCount : mover.Result().UpdateCount, 4);
  }

  void ExpectDestination(const std::vector<Row>& expected) {
    const std::vector<Row> got = dst_.Rows("select * from EX order by ID");
    // The size assertions guard the indexing below. A fatal one leaves only this helper, not the
    // test that called it.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t r = 0; r < got.size(); ++r) {
      ASSERT_EQ(got[r].size(), kColumns.size());
      for (size_t c = 0; c < kColumns.size(); ++c)
        EXPECT_TRUE(got[r][c] == expected[r][c])
            << "row " << r << " column " << kColumns[c] << ": sent " << Describe(expected[r][c])
            << ", got " << Describe(got[r][c]);
    }
  }

  // Members are destroyed in reverse order, so the directory outlives the two databases made in
  // it.
  ScratchDir dir_;
  TestDb src_;
  TestDb dst_;
};

TEST_P(ExactnessTest, EveryValueArrivesUnchanged) {
  const int digits = CreateTables();
  src_.Insert("EX", kColumns, Rows(0, digits));
  Move(batAppend);
  ExpectDestination(Rows(0, digits));

  src_.Exec("delete from EX");
  src_.Insert("EX", kColumns, Rows(1, digits));
  Move(batUpdate);
  ExpectDestination(Rows(1, digits));
}

// A table moved exactly compares equal, field for field, whatever the two servers' types;
// a copy then brings every kind of change across (a row gone, a row new, rows differing in
// every field, values turning NULL and back) and leaves the table equal again.
TEST_P(ExactnessTest, AMovedTableComparesEqualAndACopyMirrorsEveryChange) {
  const int digits = CreateTables();
  src_.Insert("EX", kColumns, Rows(0, digits));
  Move(batAppend);
  auto compare = [&]() -> TCompareResult {
    auto source = src_.Cursor("select * from EX");
    auto dest = dst_.Cursor("select * from EX where (1 = 2)");
    SettledMove<> mover;
    mover.SetUseSQL(true);
    mover.SetSource(source.get());
    mover.Target(dest.get(), {"ID"});
    return mover.Compare(mover.Settings, 100);
  };
  TCompareResult found = compare();
  EXPECT_EQ(found.Differences, std::vector<std::string>{});
  EXPECT_EQ(found.Equal, 4);

  std::vector<Row> changed = Rows(1, digits);
  changed[3][0] = Int(7);  // row 3 goes, row 7 comes
  src_.Exec("delete from EX");
  src_.Insert("EX", kColumns, changed);
  found = compare();
  EXPECT_EQ(found.OnlySource, 1);
  EXPECT_EQ(found.OnlyDestination, 1);
  EXPECT_EQ(found.Different, 3);
  EXPECT_EQ(found.Equal, 0);

  PlainMove copy(src_, dst_, "select * from EX order by ID desc", "EX", batCopy);
  EXPECT_EQ(copy.mover.Result().Problems, std::vector<std::string>{});
  EXPECT_EQ(copy.mover.Result().AppendCount, 1);
  EXPECT_EQ(copy.mover.Result().UpdateCount, 3);
  EXPECT_EQ(copy.mover.Result().DeleteCount, 1);
  ExpectDestination(changed);
  found = compare();
  EXPECT_EQ(found.Differences, std::vector<std::string>{});
  EXPECT_EQ(found.Equal, 4);
}

std::string DirectionName(const ::testing::TestParamInfo<Direction>& info) {
  return std::get<0>(info.param)->Name() + "To" + std::get<1>(info.param)->Name();
}

// Combine forms the full product, so two backends would give four directions, including each
// backend to itself.
INSTANTIATE_TEST_SUITE_P(Directions, ExactnessTest,
                         ::testing::Combine(::testing::ValuesIn(Backends()),
                                            ::testing::ValuesIn(Backends())),
                         DirectionName);

}  // namespace
}  // namespace tarlic::test
