// The two sides of a comparison, each in the order of its key bytes, walked together once:
// every key comes out as a row only the source holds, one only the destination holds, or a
// pair that differs or is equal in the paired fields. A key the source holds again is a row
// of its own, never paired a second time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

class SortedRows;

enum class RowMatch : uint8_t { OnlySource, OnlyDestination, Different, Equal, RepeatedKey };

class KeyedMerge {
 public:
  // `types`: per paired field, the type of its destination column, which both sides' values
  // are compared as.
  KeyedMerge(SortedRows& source, SortedRows& destination, std::vector<DataType> types);

  // To the next row or pair; false after the last.
  bool Next();
  RowMatch Match() const { return match_; }
  // The source row (OnlySource, Different, RepeatedKey) and the destination row
  // (OnlyDestination, Different), one value per paired field; an Equal pair fills neither.
  const std::vector<Value>& SourceRow() const { return sourceRow_; }
  const std::vector<Value>& DestinationRow() const { return destRow_; }
  // The first paired field that differs (Different).
  size_t FirstDifference() const { return firstDifference_; }

 private:
  bool Differs();

  SortedRows& source_;
  SortedRows& dest_;
  std::vector<DataType> types_;
  bool sourceAt_ = false;  // a current row that is not yet given
  bool destAt_ = false;
  bool started_ = false;
  std::string lastSourceKey_;
  bool haveLast_ = false;
  RowMatch match_ = RowMatch::Equal;
  std::vector<Value> sourceRow_;
  std::vector<Value> destRow_;
  size_t firstDifference_ = 0;
  std::string a_, b_;
};

}  // namespace tarlic
