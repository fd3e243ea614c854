// How a run reacts to stop signals: the handlers, and the notice a second signal shows of
// what the run had switched off and could not switch on again.
#include <string>

#include "dialect/SwitchedOff.h"
#include "dialect/TriggerCatalog.h"
#include "drivers/DriverRegistry.h"
#include "interpreter/Interpreter.h"
#include "util/Interrupt.h"

namespace tarlic {

namespace {

void AppendItem(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace

void InstallInterruptHandling() {
  InstallStopSignalHandlers();
  driver::PrepareDriversForStopSignals();
}

namespace {

// The triggers of connections 1 and 2 as given, the constraints as the run records them.
std::string Text(const std::vector<TTriggerDesc>& db1, const std::vector<TTriggerDesc>& db2) {
  const SwitchedOff& off = *CurrentSession().Switched;
  std::string triggers;
  for (int n = 1; n <= 2; ++n)
    for (const TTriggerDesc& desc : n == 1 ? db1 : db2)
      AppendItem(triggers,
                 desc.TriggerName + " on " + desc.TableName + " in DB" + std::to_string(n));
  std::string constraints;
  for (int32_t n = 1; n <= off.SlotCount(); ++n) {
    const SlotSwitchedOff* slot = off.FindSlot(n);
    if (!slot) continue;
    for (const std::string& entry : slot->Constraints)
      AppendItem(constraints, entry.substr(0, entry.find('=')) + " in DB" + std::to_string(n));
  }
  if (triggers.empty() && constraints.empty()) return "Nothing was left switched off.";
  std::string text = "Left switched off:";
  if (!triggers.empty()) text += "\n  triggers: " + triggers;
  if (!constraints.empty()) text += "\n  constraints: " + constraints;
  return text;
}

const std::vector<TTriggerDesc>& RecordedTriggers(int32_t n) {
  const SlotSwitchedOff* slot = CurrentSession().Switched->FindSlot(n);
  static const std::vector<TTriggerDesc> kNone;
  return slot ? slot->Triggers : kNone;
}

}  // namespace

std::string SwitchedOffText(const std::vector<TTriggerDesc> (&triggersOff)[2]) {
  return Text(triggersOff[0], triggersOff[1]);
}

// The text is composed here, in ordinary code, because a signal handler must not allocate memory
// or walk containers that the interrupted code may be changing.
void PublishSwitchedOffState(const std::vector<TTriggerDesc> (&triggersOff)[2]) {
  SetInterruptNotice(SwitchedOffText(triggersOff));
}

void PublishSwitchedOffState() {
  SetInterruptNotice(Text(RecordedTriggers(1), RecordedTriggers(2)));
}

}  // namespace tarlic
