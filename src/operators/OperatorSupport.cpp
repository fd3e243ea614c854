#include "operators/OperatorSupport.h"

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "slots/DataModule.h"
#include "util/Messages.h"

namespace tarlic {

TmDB& DataModule() {
  Session& session = CurrentSession();
  if (!session.mDB) session.mDB = std::make_unique<TmDB>();
  return *session.mDB;
}

int32_t& TransactionDepth(int32_t n) {
  // The keyword table gives only 1 and 2; counters exist for those two alone.
  if (n != 1 && n != 2) throw Error(messages::WrongConnectionNumber(n));
  return CurrentSession().TransactionDepth[n == 1 ? 0 : 1];
}

bool ResultOn() {
  return RunOptions()[optResult];
}

}  // namespace tarlic
