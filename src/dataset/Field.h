// One result column of an open dataset. A field does not own its value: it points into the
// dataset's row buffer, which the driver refills in place for every fetched row, so reading
// a row allocates nothing for fixed-size types.
#pragma once

#include <cstdint>
#include <string>

#include "dataset/Driver.h"
#include "dataset/Value.h"

namespace tarlic {

class TField {
 public:
  TField(const driver::ColumnInfo& column, int index, tarlic::Value* value)
      : name_(column.name),
        type_(column.type),
        size_(column.size),
        precision_(column.precision),
        dataSize_(column.dataSize),
        readOnly_(column.readOnly),
        index_(index),
        value_(value) {}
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

  bool IsNull() const { return value_->isNull(); }
  const tarlic::Value& AsVariant() const { return *value_; }
  std::string AsString() const { return value_->asText(); }
  int64_t AsInteger() const { return value_->asInt(); }
  double AsFloat() const { return value_->asDouble(); }
  Decimal AsDecimal() const { return value_->asDecimal(); }

  void SetValue(const tarlic::Value& value) { value_->assign(value); }
  void Clear() { value_->clear(); }
  // Takes over the value of another field; a null stays null.
  void Assign(const TField& source) { value_->assign(*source.value_); }

  // Same name, type and sizes: an open with the same columns keeps its field objects.
  bool Describes(const driver::ColumnInfo& column) const {
    return name_ == column.name && type_ == column.type && size_ == column.size &&
           precision_ == column.precision && dataSize_ == column.dataSize &&
           readOnly_ == column.readOnly;
  }

 private:
  std::string name_;
  tarlic::DataType type_;
  int32_t size_;
  int32_t precision_;
  int32_t dataSize_;
  bool readOnly_;
  int index_;
  tarlic::Value* value_;
};

}  // namespace tarlic
