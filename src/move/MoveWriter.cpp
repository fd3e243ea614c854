#include "move/MoveWriter.h"

#include <span>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/BatchMover.h"
#include "move/KeyDescription.h"
#include "move/RejectFile.h"
#include "move/RowSource.h"
#include "util/Format.h"
#include "util/Messages.h"

namespace tarlic {

namespace {

bool EndsWider(const std::vector<driver::BatchOutcome>& outcomes) {
  return !outcomes.empty() && !outcomes.back().ok() && outcomes.back().scope != FailureScope::Row;
}

}  // namespace

MoveWriter::MoveWriter(const MovePlan& plan, const std::vector<TFieldPair>& pairs,
                       const std::vector<std::string>& keyFields, const std::vector<int>& keyPairs,
                       size_t rowsPerBatch)
    : plan_(plan), keyFields_(keyFields), fieldCount_(pairs.size()) {
  // The first statement's parameters, in the order PrepareParams makes them.
  keyColumns_.assign(keyFields.size(), -1);
  if (plan.FirstTakesFields()) {
    for (const TFieldPair& pair : pairs) fields_.push_back(pair.SourceField);
    if (!plan.FirstTakesKeys())
      for (size_t k = 0; k < keyFields.size(); ++k) keyColumns_[k] = keyPairs[k];
  }
  if (plan.FirstTakesKeys()) {
    for (size_t k = 0; k < keyFields.size(); ++k) {
      if (keyPairs[k] < 0) throw Error(messages::KeyFieldWithoutPair(keyFields[k]));
      keyColumns_[k] = static_cast<int>(fields_.size());
      fields_.push_back(pairs[static_cast<size_t>(keyPairs[k])].SourceField);
    }
  }
  width_ = fields_.size();
  rows_.resize(rowsPerBatch * width_);
  if (plan.keyed)
    batchKeys_.Reset(rows_, width_, std::vector<size_t>(keyColumns_.begin(), keyColumns_.end()),
                     rowsPerBatch);
  if (plan.insertWhenNone) insertRows_.resize(rowsPerBatch * fieldCount_);
  insertOf_.assign(rowsPerBatch, -1);
  withheld_.assign(rowsPerBatch, 0);
  sentOf_.assign(rowsPerBatch, -1);
  outcomes_.reserve(rowsPerBatch);
  insertOutcomes_.reserve(rowsPerBatch);
}

size_t MoveWriter::Gather(RowSource& rows, size_t limit, TDataSet& source, RejectTable* rejects,
                          std::exception_ptr& pending, bool& interrupted) {
  size_t count = 0;
  unreadable_ = nullptr;
  if (plan_.keyed) batchKeys_.Clear();
  try {
    if (rejects) rejects->ThrowIfFailed();
    while (count < limit && rows.More()) {
      // A row with a value that could not be read is a batch of its own, which sends
      // nothing: its failure is its outcome, in its place among the rows.
      const std::exception_ptr& unreadable = rows.RowFailure();
      if (unreadable && count > 0) break;
      Value* row = &rows_[count * width_];
      for (size_t i = 0; i < width_; ++i) {
        const Value& v = rows.At(i);
        if (v.isNull())
          row[i].clear();
        else
          row[i].assign(v);
      }
      // The second row of a key waits for the next batch, read again then.
      if (plan_.keyed && batchKeys_.Repeats(count)) break;
      if (rejects) KeepForRejects(*rejects, count, rows, source);
      withheld_[count] = 0;
      rows.Take();
      ++count;
      if (unreadable) {
        unreadable_ = unreadable;
        break;
      }
    }
  } catch (const Interrupted&) {
    interrupted = true;
    pending = std::current_exception();
  } catch (...) {
    pending = std::current_exception();
  }
  return count;
}

void MoveWriter::KeepForRejects(RejectTable& rejects, size_t slot, const RowSource& rows,
                                TDataSet& source) {
  if (!rows.Fed()) {
    rejects.Keep(slot, source);
    return;
  }
  const size_t width = static_cast<size_t>(source.FieldCount());
  if (!rejectColumnsSet_) {
    rejectColumns_.assign(width, -1);
    // Backwards, so that a source field that two parameters take (a key after the fields)
    // keeps the first.
    for (size_t i = width_; i-- > 0;) {
      const int column = fields_[i]->Index();
      if (column >= 0 && static_cast<size_t>(column) < width &&
          fields_[i] == &source.Fields(column))
        rejectColumns_[static_cast<size_t>(column)] = static_cast<int>(i);
    }
    rejectColumnsSet_ = true;
  }
  rejects.Keep(slot, width, &rows_[slot * width_], rejectColumns_);
}

void MoveWriter::Send(Statements& statements, size_t count, bool stopAtRefusal) {
  count_ = count;
  insertOutcomes_.clear();
  // The rows sent: all of them, straight from where they were gathered, unless some are
  // withheld; those that are sent are then copied together (rarely: the buffer is taken
  // only then).
  size_t sent = 0;
  for (size_t r = 0; r < count; ++r) {
    insertOf_[r] = -1;
    sentOf_[r] = withheld_[r] != 0 ? -1 : static_cast<int>(sent++);
  }
  const bool all = sent == count;
  if (!all) {
    sentRows_.resize(rows_.size());
    for (size_t r = 0; r < count; ++r)
      if (sentOf_[r] >= 0)
        for (size_t i = 0; i < width_; ++i)
          sentRows_[static_cast<size_t>(sentOf_[r]) * width_ + i].assign(rows_[r * width_ + i]);
  }
  // A row that could not be read is sent nowhere: its failure is its outcome.
  if (unreadable_) {
    outcomes_.clear();
    outcomes_.emplace_back().fail(unreadable_);
    return;
  }
  // Every row sent has its outcome, unless a failure that ends the batch came first: a
  // destination that says less cannot be trusted with the rest of the move.
  const auto run = [&](TUpdateKind kind, const driver::ParamRows& rows,
                       std::vector<driver::BatchOutcome>& outcomes) {
    statements.Run(kind, rows, outcomes);
    const bool ended = !outcomes.empty() && !outcomes.back().ok() &&
                       (outcomes.back().scope != FailureScope::Row || stopAtRefusal);
    if (outcomes.size() > rows.count() || (outcomes.size() < rows.count() && !ended))
      throw Error(Format("The destination gave %zu outcomes for a batch of %zu rows",
                         outcomes.size(), rows.count()));
  };
  outcomes_.clear();
  if (sent > 0)
    run(plan_.first,
        driver::ParamRows{std::span<const Value>((all ? rows_ : sentRows_).data(), sent * width_),
                          width_, stopAtRefusal},
        outcomes_);
  // After a failure wider than a row (the server may have undone the whole transaction)
  // nothing more goes: an insert now could land outside any transaction.
  if (!plan_.insertWhenNone || EndsWider(outcomes_)) return;
  // The rows whose update found nothing are inserted, in source order; an update row
  // starts with the insert's values.
  size_t inserts = 0;
  for (size_t r = 0; r < count; ++r) {
    const driver::BatchOutcome* outcome = FirstOutcome(r);
    if (!outcome || !outcome->ok() || outcome->rowsAffected != 0) continue;
    for (size_t i = 0; i < fieldCount_; ++i)
      insertRows_[inserts * fieldCount_ + i].assign(rows_[r * width_ + i]);
    insertOf_[r] = static_cast<int>(inserts++);
  }
  if (inserts > 0)
    run(ukInsert,
        driver::ParamRows{std::span<const Value>(insertRows_.data(), inserts * fieldCount_),
                          fieldCount_, stopAtRefusal},
        insertOutcomes_);
}

const driver::BatchOutcome* MoveWriter::FirstOutcome(size_t row) const {
  const int sent = sentOf_[row];
  if (sent < 0 || static_cast<size_t>(sent) >= outcomes_.size()) return nullptr;
  return &outcomes_[static_cast<size_t>(sent)];
}

size_t MoveWriter::WithholdRowsThatChangedMany() {
  size_t first = npos;
  for (size_t r = 0; r < count_; ++r) {
    const driver::BatchOutcome* outcome = FirstOutcome(r);
    if (!outcome || !outcome->ok() || outcome->rowsAffected <= 1) continue;
    withheld_[r] = outcome->rowsAffected;
    if (first == npos) first = r;
  }
  return first;
}

bool MoveWriter::EndedWider() const {
  return EndsWider(outcomes_) || EndsWider(insertOutcomes_);
}

bool MoveWriter::LaterRowsWrote(size_t row) const {
  for (size_t later = row + 1; later < count_; ++later) {
    const driver::BatchOutcome* outcome = FirstOutcome(later);
    if (outcome && outcome->ok() && outcome->rowsAffected > 0) return true;
  }
  return false;
}

size_t MoveWriter::InsertRefusedAfterLaterWrites() const {
  for (size_t r = 0; r < count_; ++r) {
    const int insert = insertOf_[r];
    if (insert < 0 || static_cast<size_t>(insert) >= insertOutcomes_.size()) continue;
    if (!insertOutcomes_[static_cast<size_t>(insert)].ok()) return LaterRowsWrote(r) ? r : npos;
  }
  return npos;
}

// Whether the statement applied to its row (one row changed) or found none, raising the
// row's failure.
bool MoveWriter::Applied(const std::vector<driver::BatchOutcome>& outcomes, size_t index) const {
  const driver::BatchOutcome& outcome = outcomes.at(index);
  if (!outcome.ok()) std::rethrow_exception(outcome.error);
  if (outcome.rowsAffected > 1)
    throw Error(TooManyRowsMessage(static_cast<long long>(outcome.rowsAffected), keyFields_));
  return outcome.rowsAffected == 1;
}

void MoveWriter::Apply(size_t row, TMoveCounts& counts) const {
  if (withheld_[row] > 1)
    throw Error(TooManyRowsMessage(static_cast<long long>(withheld_[row]), keyFields_));
  if (Applied(outcomes_, static_cast<size_t>(sentOf_[row]))) {
    counts.Count(plan_.firstCounts);
  } else if (plan_.insertWhenNone) {
    // Its insert did not go, since the updates ended on a wider failure: the move ends
    // here, with that failure.
    if (insertOf_[row] < 0) std::rethrow_exception(outcomes_.back().error);
    if (Applied(insertOutcomes_, static_cast<size_t>(insertOf_[row])))
      counts.Count(MoveCounter::Appended);
  }
}

std::string MoveWriter::KeyDescription(size_t row) const {
  return DescribeKey(keyFields_, [&](size_t k) -> std::optional<std::string> {
    if (keyColumns_[k] < 0) return std::nullopt;
    return rows_[row * width_ + static_cast<size_t>(keyColumns_[k])].asText();
  });
}

}  // namespace tarlic
