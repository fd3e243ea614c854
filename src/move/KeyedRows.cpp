#include "move/KeyedRows.h"

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/ComparableValue.h"
#include "move/SortedRows.h"
#include "move/ValueCoding.h"

namespace tarlic {

bool KeyBytesOf(std::span<const Value> row, const KeyedLayout& layout, std::string& key) {
  key.clear();
  bool converted = true;
  for (const size_t column : layout.keyColumns)
    converted = AppendComparable(row[column], layout.types[column], key) && converted;
  return converted;
}

void ReadKeyedRows(TDataSet& data, const KeyedLayout& layout, SortedRows& rows,
                   const RefusedRow& refused) {
  const size_t width = layout.fields.size();
  std::vector<Value> row(width);
  std::string key;
  std::string rest;
  for (; !data.Eof(); data.Next()) {
    ThrowIfInterrupted();
    for (size_t i = 0; i < width; ++i) row[i].assign(layout.fields[i]->ValueAsRead());
    if (const std::exception_ptr& failure = data.RowFailure()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        refused(row, e.what());
      }
      continue;
    }
    if (!KeyBytesOf(row, layout, key)) {
      refused(row, "The key does not convert to the destination column's type");
      continue;
    }
    rest.clear();
    for (const Value& v : row) AppendValue(v, rest);
    rows.Add(key, rest);
  }
  rows.Finish();
}

void DecodeRow(std::string_view rest, std::vector<Value>& row) {
  for (Value& v : row) ReadValue(rest, v);
}

}  // namespace tarlic
