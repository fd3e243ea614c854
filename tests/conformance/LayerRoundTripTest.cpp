// Every value type written through a prepared statement with named parameters and read back
// through a forward-only cursor comes back equal, NULLs and extremes included.
#include <cfloat>
#include <cstdint>
#include <limits>

#include "LayerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

// Failure messages stay short: binary values show only their size, because one of them is ten
// megabytes, and other values are cut after 60 bytes of text.
std::string Describe(const Value& v) {
  if (v.type() == DataType::Binary) return "Binary of " + std::to_string(v.bytes().size());
  return std::string(DataTypeName(v.type())) + " " + v.asText().substr(0, 60);
}

// The order ties three things together: the values inside each row, the parameter names and the
// select list of the read. ID is absent because the row index supplies it.
const char* const kColumns[] = {"S", "B", "F", "M", "D", "TM", "TS", "V", "BL", "BO"};

// The bytes follow a fixed formula, so the data is the same on each run. Index 0 gives 0 and index
// 1 gives 7919 >> 3 = 989, whose low eight bits are 221. With a zero as the first byte, handling
// the blob as a zero-terminated string would leave it empty.
std::string TenMegabytes() {
  std::string blob(10 * 1024 * 1024, '\0');
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 7919) >> 3);
  return blob;
}

class RoundTripTest : public LayerTest {};

TEST_P(RoundTripTest, EveryTypeComesBackEqual) {
  const TypeNames& t = Types();
  const int digits = B().DoubleDigits();
  Exec("create table RT (ID integer not null primary key, S " + t.smallInt + ", B " + t.bigInt +
       ", F " + t.floating + ", M " + t.money + ", D " + t.date + ", TM " + t.time + ", TS " +
       t.timestamp + ", V " + t.text + ", BL " + t.binaryBlob + ", BO " + t.boolean + ")");

  // Each row lists its values in kColumns order. Rows 0 and 1 hold the extremes, row 2 small or
  // awkward values, row 3 only NULLs. Fractions of a second are multiples of 100 microseconds. The
  // four-byte binary passes its length explicitly, since its first byte is zero.
  const std::vector<std::vector<Value>> rows = {
      {Int(-32768), Int(std::numeric_limits<int64_t>::min()), Dbl(DoubleKept(-DBL_MAX, digits)),
       Dec("-99999999999999.9999"), Day(1, 1, 1), Clock(0, 0, 0, 0),
       Stamp(1812, 9, 7, 12, 30, 45, 123400), Text(""), Bin(TenMegabytes()), Bool(false)},
      {Int(32767), Int(std::numeric_limits<int64_t>::max()), Dbl(DoubleKept(DBL_MIN, digits)),
       Dec("99999999999999.9999"), Day(9999, 12, 31), Clock(23, 59, 59, 999900),
       Stamp(9999, 12, 31, 23, 59, 59, 999900), Text("Привет, 世界 — forty characters at most!"),
       Bin(std::string("\0\x01\xff\0", 4)), Bool(true)},
      {Int(0), Int(0), Dbl(0.1), Dec("0.0001"), Day(1899, 12, 30), Clock(12, 0, 0, 100),
       Stamp(1600, 2, 29, 0, 0, 0, 0), Text(" padded "), Bin(""), Bool(false)},
      {Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()},
  };

  // One prepared insert, executed once per row with new values.
  auto insert = Create(dkQuery,
                       "insert into RT (ID, S, B, F, M, D, TM, TS, V, BL, BO) values "
                       "(:ID, :S, :B, :F, :M, :D, :TM, :TS, :V, :BL, :BO)");
  TParams& params = *TZAccess::Class()->GetParams(insert.get());
  // Eleven is ID plus the ten names in kColumns, found in the statement text before it is
  // prepared.
  ASSERT_EQ(params.Count(), 11);
  TZAccess::Class()->Prepare(insert.get());
  for (size_t r = 0; r < rows.size(); ++r) {
    // The lower-case name finds :ID, so this also relies on parameter lookup ignoring case.
    params.ParamByName("id").SetValue(Int(static_cast<int64_t>(r)));
    for (size_t c = 0; c < rows[r].size(); ++c) {
      TParam& p = params.ParamByName(kColumns[c]);
      // Parameters keep their value between executions, so a NULL has to replace what the previous
      // row left there.
      if (rows[r][c].isNull())
        p.Clear();
      else
        p.SetValue(rows[r][c]);
    }
    ASSERT_EQ(TZAccess::Class()->Execute(insert.get()), 1) << "row " << r;
  }

  // Ordering by ID makes the row read at step r the one written from rows[r], and the select list
  // repeats kColumns so that field c is column c.
  auto cursor = Create(dkCursor, "select S, B, F, M, D, TM, TS, V, BL, BO from RT order by ID");
  cursor->Open();
  for (size_t r = 0; r < rows.size(); ++r) {
    ASSERT_FALSE(cursor->Eof()) << "row " << r;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const TField& field = cursor->Fields(static_cast<int>(c));
      EXPECT_EQ(field.AsVariant(), rows[r][c])
          << B().Name() << " row " << r << " column " << kColumns[c] << ": sent "
          << Describe(rows[r][c]) << ", got " << Describe(field.AsVariant());
      // The null flag is checked apart from the value: the empty text in row 0 must not be
      // reported as NULL, while row 3 must be.
      EXPECT_EQ(field.IsNull(), rows[r][c].isNull());
    }
    cursor->Next();
  }
  // One Next per expected row must leave the cursor at its end, so a surplus row fails here.
  EXPECT_TRUE(cursor->Eof());
}

TEST_P(RoundTripTest, FieldsDescribeTheirColumns) {
  Exec("create table FD (ID integer not null, M " + Types().money + ", V " + Types().text + ")");
  // The condition is false for every row, so what is checked below comes from the column
  // descriptions and not from data.
  auto dest = Create(dkCursor, "select * from FD where (1 = 2)");
  dest->Open();
  EXPECT_TRUE(dest->Eof());
  EXPECT_EQ(dest->PSGetTableName(), "FD");
  ASSERT_EQ(dest->FieldCount(), 3);
  TField* m = dest->FindField("m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->DataType(), DataType::Decimal);
  EXPECT_EQ(m->Size(), 4);
  TField& v = dest->FieldByName("v");
  EXPECT_EQ(v.DataType(), DataType::Text);
  EXPECT_EQ(v.Size(), 40);
  // An unknown name gives a null pointer from FindField but an exception from FieldByName.
  EXPECT_EQ(dest->FindField("nope"), nullptr);
  EXPECT_THROW(dest->FieldByName("nope"), Error);
  // Fields outlive Close, so a mover holding them may still read their description.
  dest->Close();
  // Comparing addresses shows that the field object itself survives Close, not merely an equal
  // description.
  EXPECT_EQ(&dest->FieldByName("V"), &v);
  EXPECT_EQ(v.Size(), 40);
}

// A mover needs only the destination's columns: describing them reads no row and keeps
// no statement that would hold the table in use.
TEST_P(RoundTripTest, DescribedFieldsNeedNoRows) {
  Exec("create table FD2 (ID integer not null, V " + Types().text + ")");
  Exec("insert into FD2 (ID, V) values (1, 'row')");
  auto dest = Create(dkCursor, "select * from FD2");
  dest->DescribeFields();
  EXPECT_FALSE(dest->Active());
  ASSERT_EQ(dest->FieldCount(), 2);
  TField& v = dest->FieldByName("v");
  EXPECT_EQ(v.DataType(), DataType::Text);
  // The table holds a row with V = 'row', so a NULL here shows that no row was fetched.
  EXPECT_TRUE(v.IsNull());
  // The dataset is still alive at this point, so the drop itself is the check: a table held in use
  // would make Exec throw and fail the test.
  Exec("drop table FD2");
}

INSTANTIATE_TEST_SUITE_P(Backends, RoundTripTest, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
