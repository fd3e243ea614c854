// The one writer of a move through statements: it gathers source rows into a batch (one
// value per parameter of the plan's first statement), sends the batch through the plan's
// statements, one batched execute each, and reads each row's outcome into the counts. A
// move row by row is a batch of one.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Value.h"
#include "move/BatchKeys.h"
#include "move/MovePlan.h"

namespace tarlic {

class RejectTable;
class RowSource;
class TDataSet;
class TField;
struct TFieldPair;
struct TMoveCounts;

class MoveWriter {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Runs the statement of `kind` once per row of `rows`, leaving one outcome per row run as
  // driver::Statement::executeBatch does.
  class Statements {
   public:
    virtual void Run(TUpdateKind kind, const driver::ParamRows& rows,
                     std::vector<driver::BatchOutcome>& outcomes) = 0;

   protected:
    ~Statements() = default;
  };

  // Sized once per move: batches of up to `rowsPerBatch` rows of `pairs` (the paired
  // fields) and `keyPairs` (per key: its index into `pairs`, or -1).
  MoveWriter(const MovePlan& plan, const std::vector<TFieldPair>& pairs,
             const std::vector<std::string>& keyFields, const std::vector<int>& keyPairs,
             size_t rowsPerBatch);

  // The source fields of a gathered row, in parameter order: what the reading thread reads.
  const std::vector<const TField*>& Fields() const { return fields_; }

  // Gathers up to `limit` rows; stops before a row whose key might repeat one gathered
  // (two rows of one key in one batch could meet in another order than row by row). A
  // row with a value that could not be read is gathered alone, and Send gives it its
  // failure as its outcome without sending it. A failure to read, or a stop request, is
  // left in `pending` after the rows before it; so is a reject file that could not take an
  // earlier refused row.
  size_t Gather(RowSource& rows, size_t limit, TDataSet& source, RejectTable* rejects,
                std::exception_ptr& pending, bool& interrupted);
  // Sends the first `count` gathered rows, but those withheld. With `stopAtRefusal` a batch
  // ends with its first refused row. Raises when the destination gives fewer or more
  // outcomes than it must.
  void Send(Statements& statements, size_t count, bool stopAtRefusal);
  // Withholds every row of the last batch whose statement changed more than one row: its
  // key does not single out a row, so the batch must be undone and sent again without it,
  // and the row is a problem. The first such row; npos for none.
  size_t WithholdRowsThatChangedMany();
  // The outcome of gathered row `row`: counted in `counts` when applied; raises the row's
  // failure. Rows are read in order: a batch that ended early ended on a failure, which
  // is raised before any row without an outcome is reached.
  void Apply(size_t row, TMoveCounts& counts) const;
  // Whether the last batch ended on a failure of wider scope than a row.
  bool EndedWider() const;
  // Whether a statement of a row after `row` changed the destination (append-update runs
  // every row's update before the inserts).
  bool LaterRowsWrote(size_t row) const;
  bool Inserted(size_t row) const { return insertOf_[row] >= 0; }
  // The first row of the last batch whose insert was refused after a later row's update
  // changed the destination; npos for none.
  size_t InsertRefusedAfterLaterWrites() const;

  // "ID=17;CODE=A" for gathered row `row`, from the values kept for it; never raises.
  std::string KeyDescription(size_t row) const;

 private:
  // Keeps gathered row `slot` for the reject file: the source's current row, or the
  // gathered values where the rows come from a feed.
  void KeepForRejects(RejectTable& rejects, size_t slot, const RowSource& rows, TDataSet& source);
  bool Applied(const std::vector<driver::BatchOutcome>& outcomes, size_t index) const;
  // The outcome of gathered row `row`'s first statement in the last batch; null when it was
  // not sent or the batch ended before it.
  const driver::BatchOutcome* FirstOutcome(size_t row) const;

  const MovePlan& plan_;
  const std::vector<std::string>& keyFields_;
  size_t fieldCount_;  // paired fields
  // The first statement's parameters: its source fields, the rows gathered for it (width_
  // values each), the insert rows of those an update did not apply (append-update) and
  // the outcomes of both statements.
  std::vector<const TField*> fields_;
  size_t width_ = 0;
  std::vector<int> keyColumns_;  // per key: its value's place in a row, or -1
  BatchKeys batchKeys_;          // the keys of the rows gathered so far (keyed modes)
  std::vector<Value> rows_;
  std::exception_ptr unreadable_;  // the failure of the one row gathered, if it is unreadable
  std::vector<Value> insertRows_;
  std::vector<int> insertOf_;  // per gathered row: its insert row, or -1
  // Per gathered row: the rows its statement changed when that was more than one, and it is
  // no longer sent; 0 for a row that is sent.
  std::vector<int64_t> withheld_;
  // Per gathered row: its place in the last batch sent, or -1.
  std::vector<int> sentOf_;
  std::vector<Value> sentRows_;  // the rows sent when some are withheld
  size_t count_ = 0;             // gathered rows the last batch was sent for
  std::vector<driver::BatchOutcome> outcomes_;
  std::vector<driver::BatchOutcome> insertOutcomes_;
  // Per source column: the place of its value in a gathered row, or -1 where no parameter
  // takes it; worked out once, for the reject file of rows that come from a feed.
  std::vector<int> rejectColumns_;
  bool rejectColumnsSet_ = false;
};

}  // namespace tarlic
