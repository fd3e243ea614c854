// The schema a name without one belongs to, and whether a name is a view.
#include "slots/UnitDialect.h"

namespace tarlic {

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
