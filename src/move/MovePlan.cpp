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
      // A copy has no row step of its own; accepting it would move nothing and report
      // success.
      throw Error("batCopy is not supported: use batAppendUpdate");
    default:
      throw Error(Format("Unknown batch mode %d", mode));
  }
  plan.prepares[plan.first] = true;
  return plan;
}

}  // namespace tarlic
