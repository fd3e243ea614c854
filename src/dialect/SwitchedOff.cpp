/*
 * Keeps one record per connection, created on first request at index n - 1; being held by pointer,
 * a record stays at its address when a higher number grows the vector.
 */
#include "dialect/SwitchedOff.h"

#include "dataset/Errors.h"
#include "util/Messages.h"

namespace tarlic {

SlotSwitchedOff& SwitchedOff::Slot(int32_t n) {
  if (n < 1) throw Error(messages::WrongConnectionNumber(n));
  if (SlotCount() < n) slots_.resize(static_cast<size_t>(n));
  auto& entry = slots_[static_cast<size_t>(n - 1)];
  if (!entry) entry = std::make_unique<SlotSwitchedOff>(Recovery);
  return *entry;
}

const SlotSwitchedOff* SwitchedOff::FindSlot(int32_t n) const {
  if (n < 1 || n > SlotCount()) return nullptr;
  return slots_[static_cast<size_t>(n - 1)].get();
}

}  // namespace tarlic
