// What a table dataset does in every component family: it reads "select * from
// <TableName>", and its provider command text is the table name.
#pragma once

#include <string>
#include <string_view>

#include "dataset/DataSet.h"

namespace tarlic {

template <class Base>
class TTableDataSet : public Base {
 public:
  using Base::Base;

  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string_view name) {
    tableName_.assign(name.data(), name.size());
    this->SetCommandText(tableName_.empty() ? std::string() : "select * from " + tableName_);
  }

  std::string PSGetTableName() const override { return tableName_; }
  TCommandType PSGetCommandType() const override { return TCommandType::ctTable; }
  std::string PSGetCommandText() const override { return tableName_; }
  void PSSetCommandText(std::string_view text) override { SetTableName(text); }

 private:
  std::string tableName_;
};

}  // namespace tarlic
