/*
 * Translates a batch mode into a plan, starting from the struct's defaults, and derives the plans
 * for a copy's deletes and for a comparison.
 */
#include "move/MovePlan.h"

#include "dataset/Errors.h"
#include "util/Format.h"

namespace tarlic {

MovePlan MovePlan::For(TBatchMode mode) {
  MovePlan plan;
  plan.mode = mode;
  switch (mode) {
    case batAppend:
      plan.first = ukInsert;
      plan.firstCounts = MoveCounter::Appended;
      break;
    case batUpdate:
      plan.first = ukModify;
      plan.firstCounts = MoveCounter::Updated;
      plan.keyed = true;
      break;
    case batAppendUpdate:
      plan.first = ukModify;
      plan.firstCounts = MoveCounter::Updated;
      plan.insertWhenNone = true;
      plan.keyed = true;
      plan.prepares[ukInsert] = true;
      break;
    case batDelete:
      plan.first = ukDelete;
      plan.firstCounts = MoveCounter::Deleted;
      plan.keyed = true;
      break;
    case batCopy:
      // A row that differs is updated, one the destination lacks is inserted when its
      // update finds nothing; the deletes follow in a plan of their own.
      plan.first = ukModify;
      plan.firstCounts = MoveCounter::Updated;
      plan.insertWhenNone = true;
      plan.keyed = true;
      plan.mirrors = true;
      plan.prepares[ukInsert] = true;
      plan.prepares[ukDelete] = true;
      break;
    default:
      throw Error(Format("Unknown batch mode %d", mode));
  }
  // The first statement is always built; a case marks only the others it needs. batAppendUpdate
  // thus ends with {true, true, false}: update and insert, no delete.
  plan.prepares[plan.first] = true;
  return plan;
}

MovePlan MovePlan::MirrorDeletes() {
  // Starting from batDelete leaves `mirrors` false and only the delete prepared, while the mode
  // still reads batCopy.
  MovePlan plan = For(batDelete);
  plan.mode = batCopy;
  return plan;
}

MovePlan MovePlan::Comparison() {
  // `prepares` keeps its default of all false, so the plan asks for no statement.
  MovePlan plan;
  plan.mode = batCopy;
  plan.keyed = true;
  plan.mirrors = true;
  return plan;
}

}  // namespace tarlic
