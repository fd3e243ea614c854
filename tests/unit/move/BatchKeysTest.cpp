#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "move/BatchKeys.h"
#include "move/KeyMatch.h"

namespace tarlic {
namespace {

// Where a batch would end, found by comparing each row with every row before it: what the
// hash table must answer, row for row.
size_t ReferenceEnd(const std::vector<Value>& rows, size_t width, const std::vector<size_t>& keys,
                    size_t count) {
  for (size_t row = 0; row < count; ++row)
    for (size_t earlier = 0; earlier < row; ++earlier) {
      bool all = true;
      for (const size_t k : keys)
        all = all && KeysMightMatch(rows[row * width + k], rows[earlier * width + k]);
      if (all) return row;
    }
  return count;
}

size_t HashedEnd(BatchKeys& keys, size_t count) {
  keys.Clear();
  for (size_t row = 0; row < count; ++row)
    if (keys.Repeats(row)) return row;
  return count;
}

// One key value of a kind the case names: whole numbers from a small range (so that
// repeats happen), texts that differ only in letter case or trailing blanks, texts with
// characters outside ASCII, and now and then another type or a null.
void Fill(Value& v, int kind, std::mt19937& random) {
  const int n = static_cast<int>(random() % 40);
  static const char* const kTexts[] = {"abc", "ABC", "abc  ", "Abd", "x", "X ", "", "a b"};
  switch (kind == 3 ? static_cast<int>(random() % 3) : kind) {
    case 0:
      v.setInt(n - 20);
      break;
    case 1:
      v.setText(std::string(kTexts[n % 8]) + std::to_string(n / 8));
      break;
    case 2:
      v.setText(n % 5 == 0 ? "\xC3\xA9t\xC3\xA9" : (n % 5 == 1 ? "ete" : "\xC3\xA9te"));
      break;
  }
  if (random() % 97 == 0) v.clear();
  if (random() % 89 == 0) v.setDecimal(Decimal{n, 0});
}

TEST(BatchKeys, EndsEveryBatchWhereComparingEveryPairWould) {
  std::mt19937 random(20261215);
  const size_t width = 3, maxRows = 64;
  std::vector<Value> rows(maxRows * width);
  struct Layout {
    std::vector<size_t> keys;
    int kinds[3];  // per column: 0 numbers, 1 ASCII texts, 2 wide texts, 3 any of them
  } layouts[] = {
      {{0}, {0, 1, 1}}, {{1}, {0, 1, 0}},    {{0, 2}, {0, 1, 1}},
      {{2}, {0, 0, 2}}, {{0, 1}, {3, 3, 0}},
  };
  for (const Layout& layout : layouts) {
    BatchKeys keys;
    keys.Reset(rows, width, layout.keys, maxRows);
    for (int batch = 0; batch < 400; ++batch) {
      const size_t count = 1 + random() % maxRows;
      for (size_t row = 0; row < count; ++row)
        for (size_t c = 0; c < width; ++c) Fill(rows[row * width + c], layout.kinds[c], random);
      ASSERT_EQ(HashedEnd(keys, count), ReferenceEnd(rows, width, layout.keys, count))
          << "key columns " << layout.keys.size() << ", batch " << batch;
    }
  }
}

TEST(BatchKeys, ABatchOfDistinctWholeNumbersRunsToItsEnd) {
  const size_t rowsPerBatch = 1024;
  std::vector<Value> rows(rowsPerBatch);
  BatchKeys keys;
  keys.Reset(rows, 1, {0}, rowsPerBatch);
  for (int batch = 0; batch < 3; ++batch) {
    for (size_t r = 0; r < rowsPerBatch; ++r)
      rows[r].setInt(static_cast<int64_t>(batch * rowsPerBatch + r));
    EXPECT_EQ(HashedEnd(keys, rowsPerBatch), rowsPerBatch);
  }
  rows[700].setInt(rows[3].rawInt());
  EXPECT_EQ(HashedEnd(keys, rowsPerBatch), 700u);
}

}  // namespace
}  // namespace tarlic
