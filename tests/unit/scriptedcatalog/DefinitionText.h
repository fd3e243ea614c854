// A table definition as lines of text for the scripted catalogue tests, one per column, key,
// index, foreign key and object not copied, so that a test compares a definition read with the
// one expected and a failure shows the lines that differ. (The real servers' tests have their
// own, with each type's size, in tests/support.)
#pragma once

#include <string>
#include <vector>

#include "dialect/TableDefinition.h"

namespace tarlic::test {

std::string TypeText(const ColumnType& type);
std::vector<std::string> DefinitionLines(const TableDefinition& table);

}  // namespace tarlic::test
