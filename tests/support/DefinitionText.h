// A TableDefinition as lines of text, one per column, key, index, foreign key and thing not
// copied, so that a test compares a definition read from a catalogue with the expected one
// and a failure shows the line that differs.
#pragma once

#include <string>
#include <vector>

#include "dialect/TableDefinition.h"

namespace tarlic::test {

// "Integer(32)", "Decimal(12,2)", "Text(20,fixed)", "Timestamp(3,tz)", "Enumeration(a|b)".
std::string TypeText(const ColumnType& type);

// "column id: Integer(32) not null identity", "column note: Text(0) default Text 'x'",
// "primary key pk_t (id)", "unique  (a, b)", "index ix_a (a)", "unique index ux (b)",
// "foreign key fk (a) -> s.t (id) on delete CASCADE", "not copied: trigger trg".
// With `native`, each type is followed by the source's spelling in brackets.
std::vector<std::string> DefinitionLines(const TableDefinition& table, bool native = false);

}  // namespace tarlic::test
