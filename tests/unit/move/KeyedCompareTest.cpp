// The pieces a comparison by key stands on: values as a destination column holds them, rows
// kept in bytes and read back whole, an external sort whose order and stability do not
// depend on how many rows spill, and the walk of two sorted sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Values.h"
#include "move/ComparableValue.h"
#include "move/KeyedMerge.h"
#include "move/SortedRows.h"
#include "move/ValueCoding.h"

namespace tarlic::test {
namespace {

std::string Bytes(const Value& v, DataType type) {
  std::string out;
  AppendComparable(v, type, out);
  return out;
}

struct SameCase {
  Value a;
  Value b;
  DataType column;
  bool same;
};

TEST(ComparableValue, EqualExactlyWhenTheColumnWouldHoldTheSameValue) {
  const SameCase cases[] = {
      {Dec("1.5"), Dec("1.5000"), DataType::Decimal, true},
      {Text("1.5"), Dec("1.5000"), DataType::Decimal, true},
      {Dec("1.5"), Dec("1.5001"), DataType::Decimal, false},
      {Dec("-0.10"), Dec("-0.1"), DataType::Decimal, true},
      {Dbl(0.1), Dbl(0.1), DataType::Float, true},
      {Dbl(0.1), Dbl(std::nextafter(0.1, 1.0)), DataType::Float, false},
      {Dbl(-0.0), Dbl(0.0), DataType::Float, true},
      {Int(3), Dbl(3.0), DataType::Float, true},
      {Int(7), Text("7"), DataType::Integer, true},
      {Text("abc"), Text("abc "), DataType::Text, false},  // byte for byte
      {Text(""), Null(), DataType::Text, false},           // an empty text is not NULL
      {Null(), Null(), DataType::Integer, true},
      {Int(0), Null(), DataType::Integer, false},
      {Stamp(2020, 1, 2, 3, 4, 5, 6), Stamp(2020, 1, 2, 3, 4, 5, 6), DataType::Timestamp, true},
      {Stamp(2020, 1, 2, 3, 4, 5, 6), Stamp(2020, 1, 2, 3, 4, 5, 7), DataType::Timestamp, false},
      {Bin(std::string("a\0", 2)), Bin("a"), DataType::Binary, false},
      {Text("not a number"), Text("not a number"), DataType::Integer, true},
      {Text("not a number"), Int(0), DataType::Integer, false},
  };
  for (const SameCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << ::testing::PrintToString(c.a) << " / " << ::testing::PrintToString(c.b));
    EXPECT_EQ(Bytes(c.a, c.column) == Bytes(c.b, c.column), c.same);
  }
}

// A key of several fields is its fields' bytes one after another: no two keys meet by a
// field's end running into the next one, and keys order as their values.
TEST(ComparableValue, KeysOfSeveralFieldsStayApartAndInOrder) {
  auto key = [](const Value& a, const Value& b) {
    std::string out;
    AppendComparable(a, DataType::Text, out);
    AppendComparable(b, DataType::Text, out);
    return out;
  };
  EXPECT_NE(key(Text("ab"), Text("c")), key(Text("a"), Text("bc")));
  EXPECT_NE(key(Text(std::string("a\0", 2)), Text("")), key(Text("a"), Text(std::string("\0", 1))));
  EXPECT_LT(Bytes(Int(-5), DataType::Integer), Bytes(Int(3), DataType::Integer));
  EXPECT_LT(Bytes(Dbl(-2.5), DataType::Float), Bytes(Dbl(-1), DataType::Float));
  EXPECT_LT(Bytes(Dec("-1.5"), DataType::Decimal), Bytes(Dec("2"), DataType::Decimal));
  EXPECT_LT(Bytes(Text("a"), DataType::Text), Bytes(Text("ab"), DataType::Text));
}

TEST(ValueCoding, EveryValueComesBackWhole) {
  const std::vector<Value> values = {Null(),
                                     Bool(true),
                                     Int(INT64_MIN),
                                     Dbl(-1.0 / 3),
                                     Dec("-12345678901234567890.123"),
                                     Day(1, 1, 1),
                                     Clock(23, 59, 59, 999999),
                                     Stamp(9999, 12, 31, 23, 59, 59, 1),
                                     Text(""),
                                     Text("Привет"),
                                     Bin(std::string("\0\xff", 2))};
  std::string bytes;
  for (const Value& v : values) AppendValue(v, bytes);
  std::string_view in = bytes;
  for (const Value& v : values) {
    Value back;
    ReadValue(in, back);
    EXPECT_TRUE(back == v) << ::testing::PrintToString(v);
    EXPECT_EQ(back.type(), v.type());
  }
  EXPECT_TRUE(in.empty());
  std::string_view cut = std::string_view(bytes).substr(0, 5);
  Value v;
  ReadValue(cut, v);  // the null and the boolean
  ReadValue(cut, v);
  EXPECT_ANY_THROW(ReadValue(cut, v));
}

// The same rows in the same order, whether they fit in memory or spill into many runs;
// rows of one key keep the order they were added in.
TEST(SortedRows, OrderAndStabilityDoNotDependOnSpilling) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 5000; ++i) {
    std::string key = Bytes(Int(static_cast<int64_t>(random() % 1000)), DataType::Integer);
    rows.emplace_back(key, std::to_string(i));
  }
  std::vector<std::pair<std::string, std::string>> expected = rows;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const size_t memory : {SortedRows::kDefaultMemory, size_t{4096}, size_t{1}}) {
    SCOPED_TRACE(::testing::Message() << "memory " << memory);
    SortedRows sorted(memory);
    for (const auto& [key, rest] : rows) sorted.Add(key, rest);
    sorted.Finish();
    if (memory < 10000) {
      EXPECT_GT(sorted.Runs(), 10u);
    }
    std::vector<std::pair<std::string, std::string>> got;
    while (sorted.Next()) got.emplace_back(sorted.Key(), sorted.Rest());
    EXPECT_EQ(got, expected);
  }
  SortedRows none;
  none.Finish();
  EXPECT_FALSE(none.Next());
}

// Sorted sides of keys 1 2 2 4 (source) and 2 3 4 (destination).
TEST(KeyedMerge, ClassifiesEveryKeyOnce) {
  auto side = [](std::vector<std::pair<int, std::string>> rows, SortedRows& sorted) {
    for (const auto& [id, name] : rows) {
      std::string rest;
      AppendValue(Int(id), rest);
      AppendValue(Text(name), rest);
      sorted.Add(Bytes(Int(id), DataType::Integer), rest);
    }
    sorted.Finish();
  };
  SortedRows source, dest;
  side({{4, "d"}, {2, "b"}, {1, "a"}, {2, "again"}}, source);
  side({{3, "c"}, {2, "b"}, {4, "changed"}}, dest);
  KeyedMerge merge(source, dest, {DataType::Integer, DataType::Text});
  std::vector<std::pair<RowMatch, int64_t>> got;
  while (merge.Next()) {
    // An equal pair gives no rows: -1.
    const bool destOnly = merge.Match() == RowMatch::OnlyDestination;
    got.emplace_back(merge.Match(),
                     merge.Match() == RowMatch::Equal
                         ? -1
                         : (destOnly ? merge.DestinationRow() : merge.SourceRow())[0].rawInt());
    if (merge.Match() == RowMatch::Different) {
      EXPECT_EQ(merge.FirstDifference(), 1u);
    }
  }
  EXPECT_EQ(got, (std::vector<std::pair<RowMatch, int64_t>>{{RowMatch::OnlySource, 1},
                                                            {RowMatch::Equal, -1},
                                                            {RowMatch::RepeatedKey, 2},
                                                            {RowMatch::OnlyDestination, 3},
                                                            {RowMatch::Different, 4}}));
}

}  // namespace
}  // namespace tarlic::test
