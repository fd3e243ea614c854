// How a run reacts to stop signals: the handlers, and the notice a second signal shows of
// what the run had switched off and could not switch on again.
#include <string>

#include "drivers/DriverRegistry.h"
#include "interpreter/Interpreter.h"
#include "move/TriggerCatalog.h"
#include "slots/DataModule.h"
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

std::string SwitchedOffText(const std::vector<TTriggerDesc> (&triggersOff)[2]) {
  Session& session = CurrentSession();
  std::string triggers;
  for (int n = 1; n <= 2; ++n)
    for (const TTriggerDesc& desc : triggersOff[n - 1])
      AppendItem(triggers,
                 desc.TriggerName + " on " + desc.TableName + " in DB" + std::to_string(n));
  std::string constraints;
  if (session.mDB) {
    for (int32_t n = 1; n <= session.mDB->MoveUnitCount(); ++n) {
      const TMoveUnit* unit = session.mDB->FindMoveUnit(n);
      if (!unit) continue;
      for (const std::string& entry : unit->SwitchedConstraints)
        AppendItem(constraints, entry.substr(0, entry.find('=')) + " in DB" + std::to_string(n));
    }
  }
  if (triggers.empty() && constraints.empty()) return "Nothing was left switched off.";
  std::string text = "Left switched off:";
  if (!triggers.empty()) text += "\n  triggers: " + triggers;
  if (!constraints.empty()) text += "\n  constraints: " + constraints;
  return text;
}

void PublishSwitchedOffState(const std::vector<TTriggerDesc> (&triggersOff)[2]) {
  SetInterruptNotice(SwitchedOffText(triggersOff));
}

void PublishSwitchedOffState() {
  PublishSwitchedOffState(CurrentSession().SwitchedTriggers);
}

}  // namespace tarlic
