// What a batch mode does with each source row, decided once per move: which statements it
// prepares, which one every row runs, what follows when that one finds no row, whether the
// rows are found by key, and which counter each statement's row counts in. The row loop,
// the writer and the report ask the plan; nothing else looks at the batch mode.
#pragma once

#include <cstdint>

#include "move/BatchMode.h"

namespace tarlic {

enum TUpdateKind : uint8_t { ukModify = 0, ukInsert = 1, ukDelete = 2 };

// The counter a statement's applied row counts in.
enum class MoveCounter : uint8_t { Appended, Updated, Deleted };

struct MovePlan {
  TBatchMode mode = batAppendUpdate;
  bool prepares[3] = {};         // per TUpdateKind: the statement is built
  TUpdateKind first = ukInsert;  // the statement every row runs
  MoveCounter firstCounts = MoveCounter::Appended;
  bool insertWhenNone = false;  // a row that the first statement finds nothing for is inserted
  bool keyed = false;           // rows are found by key: the key fields are needed
  // The source and the destination are read by key and compared first: only the rows that
  // differ run the first statement, and the destination's rows that the source lacks are
  // deleted afterwards (MirrorDeletes).
  bool mirrors = false;

  // The first statement's parameters: the paired fields (insert, update), then the keys
  // (update, delete).
  bool FirstTakesFields() const { return first != ukDelete; }
  bool FirstTakesKeys() const { return first != ukInsert; }

  // Raises for an unknown mode.
  static MovePlan For(TBatchMode mode);
  // The deletes that end a mirroring move: one per destination key the source lacks.
  static MovePlan MirrorDeletes();
  // Both sides read by key and compared, nothing written.
  static MovePlan Comparison();
};

}  // namespace tarlic
