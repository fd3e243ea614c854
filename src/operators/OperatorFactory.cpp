// Placeholder until the operator classes land: only the empty operator exists.
#include <stdexcept>

#include "operators/Operators.h"

namespace tarlic {

std::unique_ptr<TOperator> CreateOperatorByNumber(int number) {
  if (number == 0) return std::make_unique<TOperator>();
  throw std::runtime_error("operator not built yet");
}

void RollbackOpenTransactions() {}
void RestoreSwitchedState() {}

}  // namespace tarlic
