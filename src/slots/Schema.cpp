// The schema a name without one belongs to, whether a name is a view, and the dialect of a
// slot's connection.
#include "dataset/CustomConnection.h"
#include "dataset/Driver.h"
#include "slots/UnitDialect.h"

namespace tarlic {

const Dialect& DialectOf(const TMoveUnit& unit) {
  if (!unit.Connected()) return NeutralDialect();
  return DialectFor(unit.ServerKind(), unit.Connection->Driver().protocol());
}

std::string TMoveUnit::GetCurrentSchema() {
  if (!Connected()) return {};
  UnitSession session(*this);
  return DialectOf(*this).CurrentSchema(session);
}

bool TMoveUnit::IsView(const std::string& owner, const std::string& view) {
  if (!Connected()) return false;
  UnitSession session(*this);
  return DialectOf(*this).IsView(session, owner, view);
}

}  // namespace tarlic
