// Maintenance around a move: switching foreign-key constraints and triggers off and on, and
// reading and setting generators (sequences), each in the statements of the slot's dialect.
#include <optional>

#include "slots/UnitDialect.h"

namespace tarlic {

namespace {

// The generator's current value at its full width; none when it cannot be read.
std::optional<int64_t> ReadGeneratorValue(TMoveUnit& unit, const std::string& name) {
  if (!unit.Connected()) return std::nullopt;
  UnitSession session(unit);
  return DialectOf(unit).ReadGenerator(session, name);
}

}  // namespace

void TMoveUnit::SwitchConstraint(SlotSwitchedOff& off, const std::string& name, bool enable) {
  UnitSession session(*this);
  DialectOf(*this).SwitchConstraint(session, off, name, enable);
}

void TMoveUnit::SwitchTrigger(SlotSwitchedOff& off, const std::string& trigger,
                              const std::string& table, bool enable) {
  if (!Connected()) return;
  UnitSession session(*this);
  DialectOf(*this).SwitchTrigger(session, off, trigger, table, enable);
}

void TMoveUnit::GetGenerators(std::vector<std::string>& list) {
  if (list.empty()) {
    UnitSession session(*this);
    if (!DialectOf(*this).ListGenerators(session, list)) return;
  }
  // The list carries values at their full width, so that one past 32 bits is not cut down
  // on its way to the destination.
  for (std::string& entry : list) {
    const std::optional<int64_t> value = ReadGeneratorValue(*this, entry);
    entry += '=';
    entry += std::to_string(value.value_or(-1));
  }
}

int64_t TMoveUnit::GetGeneratorValue(const std::string& name) {
  return ReadGeneratorValue(*this, name).value_or(-1);
}

bool TMoveUnit::SetGenerator(const std::string& name, int64_t value) {
  if (!Connected()) return false;
  UnitSession session(*this);
  return DialectOf(*this).SetGenerator(session, name, value);
}

}  // namespace tarlic
