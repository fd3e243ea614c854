// The keys of the rows gathered into one batch, to tell whether the next row's key might
// repeat one of them. Comparing each row with every row before it costs a batch of n rows
// n²/2 comparisons; keys that are all whole numbers, or all plain ASCII texts, go into a
// hash table instead, whose buckets hold every key that might match (the hash is taken
// after the same folding that KeysMightMatch does). Any other key (a null, a decimal, a
// text with characters outside ASCII, a type that changes within the batch) is compared
// with every row, as before, and the rest of that batch is too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

class BatchKeys {
 public:
  // `rows` holds the gathered rows, `width` values each, and is not resized while this is
  // in use; `keyColumns` are the places of the key's values in a row.
  void Reset(const std::vector<Value>& rows, size_t width, std::vector<size_t> keyColumns,
             size_t maxRows);
  // A new batch: no row gathered yet.
  void Clear();
  // Whether the key of gathered row `row` (the next one: rows 0..row-1 are in) might match
  // the key of an earlier row of the batch. When not, the row joins the batch's keys.
  bool Repeats(size_t row);

 private:
  bool Hash(size_t row, uint64_t& hash);
  bool MightMatch(size_t a, size_t b) const;

  const Value* rows_ = nullptr;
  size_t width_ = 0;
  std::vector<size_t> columns_;
  std::vector<DataType> types_;  // per key column: the type of every hashed key this batch
  std::vector<int32_t> slots_;   // open addressing: a row, or -1
  size_t mask_ = 0;
  size_t added_ = 0;
  bool hashing_ = true;
};

}  // namespace tarlic
