#include "slots/UnitDialect.h"

namespace tarlic {

const Dialect& DialectOf(const TMoveUnit& unit) {
  if (!unit.Connected()) return NeutralDialect();
  return DialectFor(unit.ServerKind());
}

}  // namespace tarlic
