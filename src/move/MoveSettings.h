// What a move is asked to do, and what it did. The operators fill a settings value for each
// move; the mover hands back its result. What lasts from one move to the next (the source,
// the destination and its key, the commit count) belongs to the mover itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "move/BatchMode.h"
#include "move/MovePlan.h"

namespace tarlic {

class RejectTable;

struct TMoveSettings {
  TBatchMode BatchMode = batAppendUpdate;
  // A refused row ends the move once it is recorded; the rows before it stay.
  bool AbortOnProblem = false;
  std::vector<std::string> FieldMap;  // "DEST=SOURCE" entries
  std::string ExtraCondition;         // added to the update and delete statements
  // Source rows sent together through one batched execute. 0: as many as suit the
  // destination (see TDBMove::kDefaultBatchRows and the rest); 1: one row at a time; more:
  // batches of up to that many rows whatever the destination.
  int32_t BatchRows = 0;
  // The source is read on a thread of its own while the rows are written, where the source
  // and the destination allow it; off: the source is read in turn.
  bool ReadAhead = true;
  // Where refused rows are kept besides the problem list; null for nowhere. Not owned.
  RejectTable* Rejects = nullptr;
  // Set, the move is one transaction of its own whatever the commit count (a packet that a
  // checkpoint records): this runs inside it after the last row, just before the commit,
  // and a failure anywhere, its own included, rolls the whole move back.
  std::function<void()> LastStepInTransaction;
  // Set by a caller that runs several moves at once: once it turns true, the move ends at
  // its next source row, as it would end at a failure there. Not owned.
  const std::atomic<bool>* Halt = nullptr;
  // A mirroring move of one packet reads (and so deletes) only the destination rows whose
  // field paired with source field RangeField lies above RangeLow and not above RangeHigh;
  // an empty RangeField: every destination row within ExtraCondition.
  std::string RangeField;
  int64_t RangeLow = 0;
  int64_t RangeHigh = 0;
};

struct TMoveCounts {
  int32_t AppendCount = 0;
  int32_t UpdateCount = 0;
  int32_t DeleteCount = 0;

  // One more row applied, in the counter a statement of the plan counts in.
  void Count(MoveCounter counter) {
    ++(counter == MoveCounter::Appended  ? AppendCount
       : counter == MoveCounter::Updated ? UpdateCount
                                         : DeleteCount);
  }

  bool operator==(const TMoveCounts&) const = default;
};

struct TMoveResult : TMoveCounts {
  // One text per failed source row (and per failed commit on the error path), gathered
  // from one Reset to the next.
  std::vector<std::string> Problems;
  std::vector<std::string> KeyFields;  // the destination's key the rows were found by
};

// What a comparison of the source with the destination table found.
struct TCompareResult {
  int64_t OnlySource = 0;
  int64_t OnlyDestination = 0;
  int64_t Different = 0;
  int64_t Equal = 0;
  // The rows that differ (only in one side, or in a field), up to the number asked for:
  // "ID=17; only in the source", "ID=17; NAME: 'a' <> 'b'".
  std::vector<std::string> Differences;
  // Rows that could not be compared: a key the source holds again, a value that could not
  // be read, a key that does not convert.
  std::vector<std::string> Problems;
  std::vector<std::string> KeyFields;

  int64_t DifferentRows() const { return OnlySource + OnlyDestination + Different; }
};

}  // namespace tarlic
