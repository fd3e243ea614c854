// What a run has switched off and not switched on again, in one record that the run's session
// owns: per connection slot the triggers and foreign keys switched off, each with what the
// server's dialect needs to give it back exactly as it was, and the recovery file that holds
// the statements re-creating what was dropped. Every call that switches something off or on
// is handed the record, so two runs in one process never see each other's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialect/RecoveryFile.h"
#include "dialect/TriggerCatalog.h"

namespace tarlic {

// What a dialect keeps of one trigger it switched off, beyond the names, to switch it on
// again as it was: each dialect that needs more derives its own (PostgreSQL the mode the
// trigger fired in, MySQL the whole definition it dropped).
class KeptTrigger {
 public:
  virtual ~KeptTrigger() = default;
};

// What was switched off through one connection slot. It outlives the slot's connections: a
// slot connected again still switches on what it switched off before.
struct SlotSwitchedOff {
  explicit SlotSwitchedOff(RecoveryFile& recovery) : Recovery(recovery) {}
  SlotSwitchedOff(const SlotSwitchedOff&) = delete;
  SlotSwitchedOff& operator=(const SlotSwitchedOff&) = delete;

  // The triggers Unactivate switched off and no Activate has switched on again, oldest
  // first; a trigger switched off twice stands twice. The end-of-run restore reads them.
  std::vector<TTriggerDesc> Triggers;
  // The foreign keys switched off, as name=value entries: the name as the script wrote it,
  // the value what the dialect needs to switch the key on again (the statement re-creating a
  // dropped key, "1" where the server switches keys itself).
  std::vector<std::string> Constraints;
  // What the dialect keeps of the triggers it switched off, under keys of its own.
  std::map<std::string, std::unique_ptr<KeptTrigger>> KeptTriggers;
  // The run's recovery file, one for all its slots.
  RecoveryFile& Recovery;
};

class SwitchedOff {
 public:
  SwitchedOff() = default;
  SwitchedOff(const SwitchedOff&) = delete;
  SwitchedOff& operator=(const SwitchedOff&) = delete;

  // The record of connection n, empty until something is switched through it; raises for a
  // number below 1.
  SlotSwitchedOff& Slot(int32_t n);
  // The record of connection n; null when nothing was ever asked of it.
  const SlotSwitchedOff* FindSlot(int32_t n) const;
  // The highest connection number with a record.
  int32_t SlotCount() const { return static_cast<int32_t>(slots_.size()); }

  // The statements that re-create what the run dropped, should it end before it creates it
  // again.
  RecoveryFile Recovery;

 private:
  std::vector<std::unique_ptr<SlotSwitchedOff>> slots_;  // entry 0 is connection 1
};

}  // namespace tarlic
