// The columns of a table's unique key, which a move into the table matches rows by: the
// first unique index or constraint in the order of the server's catalogue query.
#include "slots/UnitDialect.h"

namespace tarlic {

std::string TMoveUnit::GetUniqueKeyFields(const std::string& table) {
  if (!Connected()) return {};
  UnitSession session(*this);
  return DialectOf(*this).UniqueKeyFields(session, table);
}

}  // namespace tarlic
