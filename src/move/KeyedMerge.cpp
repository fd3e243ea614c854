#include "move/KeyedMerge.h"

#include "move/ComparableValue.h"
#include "move/KeyedRows.h"
#include "move/SortedRows.h"

namespace tarlic {

KeyedMerge::KeyedMerge(SortedRows& source, SortedRows& destination, std::vector<DataType> types)
    : source_(source), dest_(destination), types_(std::move(types)) {
  sourceRow_.resize(types_.size());
  destRow_.resize(types_.size());
}

bool KeyedMerge::Next() {
  if (!started_) {
    started_ = true;
    sourceAt_ = source_.Next();
    destAt_ = dest_.Next();
  }
  if (!sourceAt_ && !destAt_) return false;
  if (sourceAt_ && haveLast_ && source_.Key() == lastSourceKey_) {
    match_ = RowMatch::RepeatedKey;
    DecodeRow(source_.Rest(), sourceRow_);
    sourceAt_ = source_.Next();
    return true;
  }
  const int order = !sourceAt_ ? 1 : !destAt_ ? -1 : source_.Key().compare(dest_.Key());
  if (order > 0) {
    match_ = RowMatch::OnlyDestination;
    DecodeRow(dest_.Rest(), destRow_);
    destAt_ = dest_.Next();
    return true;
  }
  lastSourceKey_.assign(source_.Key());
  haveLast_ = true;
  // Values kept in the same bytes are the same values: most pairs of a table in line are
  // told equal without a value read back.
  if (order == 0 && source_.Rest() == dest_.Rest()) {
    match_ = RowMatch::Equal;
    sourceAt_ = source_.Next();
    destAt_ = dest_.Next();
    return true;
  }
  DecodeRow(source_.Rest(), sourceRow_);
  sourceAt_ = source_.Next();
  if (order < 0) {
    match_ = RowMatch::OnlySource;
    return true;
  }
  DecodeRow(dest_.Rest(), destRow_);
  destAt_ = dest_.Next();
  match_ = Differs() ? RowMatch::Different : RowMatch::Equal;
  return true;
}

bool KeyedMerge::Differs() {
  for (size_t i = 0; i < types_.size(); ++i) {
    const Value& a = sourceRow_[i];
    const Value& b = destRow_[i];
    // Two values of the column's own type (other than a double, whose -0 and NaN the
    // column's bytes settle) need no conversion to be told apart.
    if (a.type() == types_[i] && b.type() == types_[i] && types_[i] != DataType::Float) {
      if (!(a == b)) {
        firstDifference_ = i;
        return true;
      }
      continue;
    }
    a_.clear();
    b_.clear();
    AppendComparable(a, types_[i], a_);
    AppendComparable(b, types_[i], b_);
    if (a_ != b_) {
      firstDifference_ = i;
      return true;
    }
  }
  return false;
}

}  // namespace tarlic
