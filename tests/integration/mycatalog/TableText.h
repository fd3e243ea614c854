// A table definition as lines of text, one for each column, key, index, foreign key and
// thing not copied, so that a test compares a whole definition at once and a difference
// shows as the line that differs.
#pragma once

#include <string>
#include <vector>

#include "dialect/TableDefinition.h"

namespace tarlic::test {

// "Integer(32,unsigned) [int(10) unsigned]": the kind with the fields it uses, then the
// source's spelling.
std::string TypeText(const ColumnType& type);
// "name: <type> NOT NULL DEFAULT Text 'x' IDENTITY".
std::string ColumnText(const ColumnDefinition& column);
std::vector<std::string> TableText(const TableDefinition& table);

}  // namespace tarlic::test
