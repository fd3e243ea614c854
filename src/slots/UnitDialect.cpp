#include "slots/UnitDialect.h"

namespace tarlic {

const Dialect& DialectOf(const TMoveUnit& unit) {
  if (!unit.Connected()) return NeutralDialect();
  return DialectFor(unit.ServerKind());
}

const TableSchema& SchemaOf(const TMoveUnit& unit) {
  return SchemaFor(unit.Connected() ? unit.ServerKind() : skUnknown);
}

}  // namespace tarlic
