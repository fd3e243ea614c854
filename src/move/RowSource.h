// The source rows of a move, one at a time, from the source dataset itself, from the ring
// that a reading thread fills, or from rows the move works out itself (a copy's rows that
// differ from the destination's): the same rows, the same place of a stop request or a
// failure to read, either way. A row taken stays the source's current row until the next one is
// asked for, so that what describes "the current source row" describes the row being
// written.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <span>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

class TDataSet;
class TField;
class TReadAhead;

// Rows that a move works out itself, one at a time, each holding one value per field that
// its writer gathers.
class RowFeed {
 public:
  // The next row; false after the last. The row stays valid until the next call.
  virtual bool Next(std::span<const Value>& row) = 0;

 protected:
  ~RowFeed() = default;
};

class RowSource {
 public:
  // The values of `fields` (fields of `source`) of each row; with `ahead`, the rows come
  // from its ring instead.
  // `halt`, when given, ends the move at the next row once it turns true.
  RowSource(TDataSet& source, std::span<const TField* const> fields, TReadAhead* ahead,
            const std::atomic<bool>* halt = nullptr);
  // The rows of `feed` instead; they are always read whole.
  explicit RowSource(RowFeed& feed, const std::atomic<bool>* halt = nullptr)
      : feed_(&feed), halt_(halt) {}

  // Whether there is a row to take, stepping past the row taken last first. Raises a stop
  // request seen before the row (where a single thread looks for one) or the failure of
  // the step itself.
  bool More();
  // Value `i` of the current row (null where it could not be read).
  const Value& At(size_t i) const;
  // Why the current row could not be read whole; null for a row read whole.
  const std::exception_ptr& RowFailure() const;
  // Whether the rows come from a feed: the source dataset's current row is then none of them.
  bool Fed() const { return feed_ != nullptr; }
  // The current row is taken: the next More steps past it. A row not taken is offered again.
  void Take() { taken_ = true; }

 private:
  TDataSet* source_ = nullptr;
  std::span<const TField* const> fields_;
  TReadAhead* ahead_ = nullptr;
  RowFeed* feed_ = nullptr;
  const std::atomic<bool>* halt_ = nullptr;
  std::span<const Value> row_;  // the current row, when it comes from the ring or the feed
  bool taken_ = false;
  bool fed_ = false;  // the feed has given its current row (false before the first)
  bool more_ = false;
};

}  // namespace tarlic
