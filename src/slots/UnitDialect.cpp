/*
 * Picks a slot's dialect by server kind and driver protocol, reading the connection only once it
 * is known to be open.
 */
#include "slots/UnitDialect.h"

#include "dataset/CustomConnection.h"
#include "dataset/Driver.h"

namespace tarlic {

const Dialect& DialectOf(const TMoveUnit& unit) {
  if (!unit.Connected()) return NeutralDialect();
  return DialectFor(unit.ServerKind(), unit.Connection->Driver().protocol());
}

}  // namespace tarlic
