#include "move/RowSource.h"

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/ReadAhead.h"

namespace tarlic {

RowSource::RowSource(TDataSet& source, std::span<const TField* const> fields, TReadAhead* ahead,
                     const std::atomic<bool>* halt)
    : source_(&source), fields_(fields), ahead_(ahead), halt_(halt) {}

bool RowSource::More() {
  if (halt_ && halt_->load(std::memory_order_relaxed))
    throw Error("Stopped: another packet of the move failed");
  if (feed_) {
    if (taken_ || !fed_) {
      taken_ = false;
      fed_ = true;
      more_ = feed_->Next(row_);
    }
    if (more_) ThrowIfInterrupted();
    return more_;
  }
  if (taken_) {
    taken_ = false;
    if (ahead_)
      ahead_->Next();
    else
      source_->Next();
  }
  if (ahead_) {
    if (ahead_->Eof()) return false;
    // The reading thread has looked for a stop request at this row: its answer holds, so
    // that the move stops where a single thread would have.
    ahead_->CheckRow();
    row_ = ahead_->Row();
    return true;
  }
  if (source_->Eof()) return false;
  ThrowIfInterrupted();
  return true;
}

const Value& RowSource::At(size_t i) const {
  return ahead_ || feed_ ? row_[i] : fields_[i]->ValueAsRead();
}

const std::exception_ptr& RowSource::RowFailure() const {
  static const std::exception_ptr kWhole;
  if (feed_) return kWhole;
  return ahead_ ? ahead_->RowFailure() : source_->RowFailure();
}

}  // namespace tarlic
