// One side of a comparison by key: every row of a dataset, its key taken as the destination
// column would hold it (so that the two sides' keys meet whatever their servers' types and
// collations), brought into the order of those key bytes.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

class SortedRows;
class TDataSet;
class TField;

// The fields of a side, in the order of the move's field pairs, with the destination type
// of each and the place of each key field among them.
struct KeyedLayout {
  std::vector<const TField*> fields;
  std::vector<DataType> types;
  std::vector<size_t> keyColumns;
};

// A row that cannot take part (a value that could not be read, a key that does not convert
// to its column's type): its values as read and why.
using RefusedRow = std::function<void(std::span<const Value> row, const std::string& why)>;

// Reads `data` from its current row to its end into `rows`. Each row's rest holds its values
// as read (ValueCoding), one per field of `layout`.
void ReadKeyedRows(TDataSet& data, const KeyedLayout& layout, SortedRows& rows,
                   const RefusedRow& refused);

// The values of a row that ReadKeyedRows kept, back into `row` (one per field).
void DecodeRow(std::string_view rest, std::vector<Value>& row);

}  // namespace tarlic
