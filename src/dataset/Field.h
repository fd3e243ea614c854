// One result column of an open dataset. A field does not own its value: it points into the
// dataset's row buffer, which the driver refills in place for every fetched row, so reading
// a row allocates nothing for fixed-size types.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "dataset/Driver.h"
#include "dataset/Value.h"

namespace tarlic {

class TField {
 public:
  // `rowFailure`: the dataset's failure of its current row, raised by every read of the
  // value while it is set.
  TField(const driver::ColumnInfo& column, int index, tarlic::Value* value,
         const std::exception_ptr* rowFailure)
      : name_(column.name),
        type_(column.type),
        size_(column.size),
        precision_(column.precision),
        dataSize_(column.dataSize),
        readOnly_(column.readOnly),
        index_(index),
        value_(value),
        rowFailure_(rowFailure) {}
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return name_; }
  tarlic::DataType DataType() const { return type_; }
  // Decimal places for decimals, characters for strings, 0 otherwise.
  int32_t Size() const { return size_; }
  // Total digits of a decimal, 0 when unknown.
  int32_t Precision() const { return precision_; }
  // Bytes the value occupies in storage (0 for unbounded blobs).
  int32_t DataSize() const { return dataSize_; }
  bool ReadOnly() const { return readOnly_; }
  int Index() const { return index_; }

  // The value of the current row. On a row with a value that could not be read, each of
  // these raises that failure: such a row is never taken for one with nulls in it.
  bool IsNull() const { return Read().isNull(); }
  const tarlic::Value& AsVariant() const { return Read(); }
  std::string AsString() const { return Read().asText(); }
  int64_t AsInteger() const { return Read().asInt(); }
  double AsFloat() const { return Read().asDouble(); }
  Decimal AsDecimal() const { return Read().asDecimal(); }
  // The value as the driver read it, also on a row with a value that could not be read
  // (TDataSet::RowFailure tells): null where it could not. For a reader that has looked at
  // the row's failure first.
  const tarlic::Value& ValueAsRead() const { return *value_; }

  void SetValue(const tarlic::Value& value) { value_->assign(value); }
  void Clear() { value_->clear(); }
  // Takes over the value of another field; a null stays null.
  void Assign(const TField& source) { value_->assign(source.Read()); }

  // Same name, type and sizes: an open with the same columns keeps its field objects.
  bool Describes(const driver::ColumnInfo& column) const {
    return name_ == column.name && type_ == column.type && size_ == column.size &&
           precision_ == column.precision && dataSize_ == column.dataSize &&
           readOnly_ == column.readOnly;
  }

 private:
  const tarlic::Value& Read() const {
    if (*rowFailure_) [[unlikely]]
      std::rethrow_exception(*rowFailure_);
    return *value_;
  }

  std::string name_;
  tarlic::DataType type_;
  int32_t size_;
  int32_t precision_;
  int32_t dataSize_;
  bool readOnly_;
  int index_;
  tarlic::Value* value_;
  const std::exception_ptr* rowFailure_;
};

}  // namespace tarlic
