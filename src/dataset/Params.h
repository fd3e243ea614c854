// Statement parameters. The values of a collection are kept side by side in one array so
// that a statement whose placeholders match the collection one to one hands them to the
// driver as they are, without copying a row's values.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

class TParams;

class TParam {
 public:
  TParam(const TParam&) = delete;
  TParam& operator=(const TParam&) = delete;

  // Empty for a positional ("?") parameter.
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);
  // The type the parameter stands for; a value of another type is converted by the driver
  // to what the server expects.
  tarlic::DataType DataType() const { return type_; }
  void SetDataType(tarlic::DataType type) { type_ = type; }
  int32_t Size() const { return size_; }
  void SetSize(int32_t size) { size_ = size; }
  // Decimal places of a decimal value.
  int32_t NumericScale() const { return numericScale_; }
  void SetNumericScale(int32_t scale) { numericScale_ = scale; }
  int Index() const { return index_; }

  bool IsNull() const { return AsVariant().isNull(); }
  const tarlic::Value& AsVariant() const;
  // Copies the value, reusing the parameter's buffer. A parameter without a data type takes
  // that of its first value.
  void SetValue(const tarlic::Value& value);
  // Null, keeping the data type.
  void Clear();

 private:
  friend class TParams;
  TParam(TParams* owner, int index, std::string_view name, tarlic::DataType type)
      : owner_(owner), index_(index), name_(name), type_(type) {}

  TParams* owner_;
  int index_;
  std::string name_;
  tarlic::DataType type_;
  int32_t size_ = 0;
  int32_t numericScale_ = 0;
};

class TParams {
 public:
  TParams() = default;
  TParams(const TParams&) = delete;
  TParams& operator=(const TParams&) = delete;

  TParam& Add() { return CreateParam(DataType::Unknown, {}); }
  TParam& CreateParam(tarlic::DataType type, std::string_view name);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "List index out of bounds (%d)" for an index outside 0..Count-1.
  TParam& Items(int index);
  const TParam& Items(int index) const;
  TParam& operator[](int index) { return Items(index); }

  // First parameter of that name (letter case ignored), or null.
  TParam* FindParam(std::string_view name);
  // Like FindParam, but a missing name raises "Parameter '<name>' not found".
  TParam& ParamByName(std::string_view name);
  // Every parameter of that name, in order: a statement may carry one name in several
  // places (an update assigns and tests the same key field).
  std::vector<TParam*> ParamsNamed(std::string_view name);
  // Copies names, types, sizes and values of another collection.
  void Assign(const TParams& source);

  // The values in parameter order.
  std::span<const tarlic::Value> Values() const { return values_; }
  // Changes whenever parameters are added, removed or renamed (never repeats across
  // collections), so that a statement knows when to map its placeholders again.
  uint64_t Version() const { return version_; }

 private:
  friend class TParam;
  void Touch();

  std::vector<std::unique_ptr<TParam>> items_;
  std::vector<tarlic::Value> values_;
  uint64_t version_ = 0;
};

}  // namespace tarlic
