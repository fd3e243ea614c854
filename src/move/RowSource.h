// The source rows of a move, one at a time, from the source dataset itself or from the ring
// that a reading thread fills: the same rows, the same place of a stop request or a failure
// to read, either way. A row taken stays the source's current row until the next one is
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

class RowSource {
 public:
  // The values of `fields` (fields of `source`) of each row; with `ahead`, the rows come
  // from its ring instead.
  // `halt`, when given, ends the move at the next row once it turns true.
  RowSource(TDataSet& source, std::span<const TField* const> fields, TReadAhead* ahead,
            const std::atomic<bool>* halt = nullptr);

  // Whether there is a row to take, stepping past the row taken last first. Raises a stop
  // request seen before the row (where a single thread looks for one) or the failure of
  // the step itself.
  bool More();
  // Value `i` of the current row (null where it could not be read).
  const Value& At(size_t i) const;
  // Why the current row could not be read whole; null for a row read whole.
  const std::exception_ptr& RowFailure() const;
  // The current row is taken: the next More steps past it. A row not taken is offered again.
  void Take() { taken_ = true; }

 private:
  TDataSet& source_;
  std::span<const TField* const> fields_;
  TReadAhead* ahead_;
  const std::atomic<bool>* halt_;
  std::span<const Value> row_;  // the current row, when it comes from the ring
  bool taken_ = false;
};

}  // namespace tarlic
