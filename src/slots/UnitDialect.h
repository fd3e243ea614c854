// A slot's way to its server's dialect: the dialect and the table definitions of its
// connection, and the slot seen as the session the dialect runs its statements on.
#pragma once

#include <string>

#include "dialect/Dialect.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"

namespace tarlic {

// The dialect of the slot's connection; the neutral one while not connected.
const Dialect& DialectOf(const TMoveUnit& unit);
// The table definitions of the slot's server; the neutral ones while not connected.
const TableSchema& SchemaOf(const TMoveUnit& unit);

class UnitSession final : public CatalogSession {
 public:
  explicit UnitSession(TMoveUnit& unit) : unit_(unit) {}
  bool OpenQuery(const std::string& sql, TDataSet*& query) override {
    return unit_.OpenQuery(sql, query);
  }
  int64_t ExecSQL(const std::string& sql) override { return unit_.ExecSQL(sql); }

 private:
  TMoveUnit& unit_;
};

}  // namespace tarlic
