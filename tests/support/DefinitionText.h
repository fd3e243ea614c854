// A table definition as lines of text, one per column, key, index, foreign key and object
// not copied, so that a test compares a definition read with the one expected and a failure
// shows the lines that differ.
#pragma once

#include <string>
#include <vector>

#include "dialect/TableDefinition.h"

namespace tarlic::test {

std::string TypeText(const ColumnType& type);
std::vector<std::string> DefinitionLines(const TableDefinition& table);

}  // namespace tarlic::test
