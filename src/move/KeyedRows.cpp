/*
 * Turns each row of one side into a key in the destination column's bytes, which sets its order,
 * and a rest holding the values as read, which DecodeRow later restores. Rows that cannot be read
 * or keyed go to the callback instead.
 */
#include "move/KeyedRows.h"

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dataset/Field.h"
#include "move/ComparableValue.h"
#include "move/SortedRows.h"
#include "move/ValueCoding.h"

namespace tarlic {

void ReadKeyedRows(TDataSet& data, const KeyedLayout& layout, SortedRows& rows,
                   const RefusedRow& refused) {
  const size_t width = layout.fields.size();
  std::vector<Value> row;  // a refused row's values, taken only for it
  // When `refused` throws, the exception leaves ReadKeyedRows and Finish is not reached.
  auto refuse = [&](const std::string& why) {
    row.resize(width);
    for (size_t i = 0; i < width; ++i) row[i].assign(layout.fields[i]->ValueAsRead());
    refused(row, why);
  };
  std::string key;
  std::string rest;
  for (; !data.Eof(); data.Next()) {
    ThrowIfInterrupted();
    if (const std::exception_ptr& failure = data.RowFailure()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        refuse(e.what());
      }
      continue;
    }
    key.clear();
    bool converted = true;
    for (const size_t column : layout.keyColumns)
      converted =
          AppendComparable(layout.fields[column]->ValueAsRead(), layout.types[column], key) &&
          converted;
    if (!converted) {
      refuse("The key does not convert to the destination column's type");
      continue;
    }
    rest.clear();
    for (const TField* field : layout.fields) AppendValue(field->ValueAsRead(), rest);
    rows.Add(key, rest);
  }
  rows.Finish();
}

void DecodeRow(std::string_view rest, std::vector<Value>& row) {
  // `row` must already have one element per stored value: its size alone decides how many are
  // taken off the front of `rest`.
  for (Value& v : row) ReadValue(rest, v);
}

}  // namespace tarlic
