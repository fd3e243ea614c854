// The dataset layer on a real database: one suite, written once, run on a fresh database of
// every backend per test. Each backend supplies its URL and its DDL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"

namespace tarlic::test {

class LayerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    database_ = CreateDb("layer");
    connection_ = Connect();
  }

  std::string Url() const { return database_->Url(); }

  std::unique_ptr<TCustomConnection> Connect() const {
    auto connection = TZAccess::Class()->CreateConnection(Url());
    if (!connection) throw Error("the URL was not taken");
    return connection;
  }

  TZConnection& Z() const { return static_cast<TZConnection&>(*connection_); }

  std::unique_ptr<TDataSet> Create(TDataSetKind kind, std::string_view sql = {}) const {
    auto ds = TZAccess::Class()->CreateDataSet(connection_.get(), kind);
    if (!sql.empty()) TZAccess::Class()->SetCommandText(ds.get(), sql);
    return ds;
  }

  int64_t Exec(std::string_view sql) const {
    auto tool = Create(dkQuery);
    return TZAccess::Class()->ExecuteStatement(tool.get(), sql, nullptr, nullptr);
  }

  // The single integer a query gives.
  int64_t Scalar(std::string_view sql, TCustomConnection* on = nullptr) const {
    TZReadOnlyQuery q(static_cast<TZConnection*>(on ? on : connection_.get()));
    q.SetCommandText(sql);
    q.Open();
    EXPECT_FALSE(q.Eof()) << sql;
    return q.Fields(0).AsInteger();
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<TCustomConnection> connection_;
};

}  // namespace tarlic::test
