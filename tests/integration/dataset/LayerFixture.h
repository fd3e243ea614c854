// The dataset layer on a real database: one suite, written once, run on a fresh SQLite file
// and a fresh embedded Firebird file per test. Each backend supplies its URL and its DDL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDir.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"

namespace tarlic::test {

struct Backend {
  const char* name;
  const char* protocol;
  const char* fileName;
  // Column types of the round-trip table (same order on both backends).
  const char* smallInt;
  const char* bigInt;
  const char* floating;
  const char* money;  // an 18-digit exact decimal with 4 places
  const char* date;
  const char* time;
  const char* timestamp;
  const char* varchar;  // 40 characters
  const char* blob;     // binary, unbounded
  const char* boolean;
};

inline const Backend kSqlite{"SQLite",      "sqlite-3",      "layer.db", "SMALLINT", "BIGINT",
                             "DOUBLE",      "NUMERIC(18,4)", "DATE",     "TIME",     "TIMESTAMP",
                             "VARCHAR(40)", "BLOB",          "BOOLEAN"};
inline const Backend kFirebird{"Firebird", "firebird-3.0",     "layer.fdb",     "SMALLINT",
                               "BIGINT",   "DOUBLE PRECISION", "NUMERIC(18,4)", "DATE",
                               "TIME",     "TIMESTAMP",        "VARCHAR(40)",   "BLOB SUB_TYPE 0",
                               "BOOLEAN"};

inline std::string BackendName(const ::testing::TestParamInfo<const Backend*>& info) {
  return info.param->name;
}

class LayerTest : public ::testing::TestWithParam<const Backend*> {
 protected:
  void SetUp() override { connection_ = Connect(); }

  // A URL with an empty host and the absolute path: four slashes after the protocol.
  std::string Url(std::string_view extra = "create=true") const {
    std::string url = std::string("zdbc:") + GetParam()->protocol + "://" + "/" +
                      dir_.File(GetParam()->fileName) + "?UID=SYSDBA;PWD=masterkey";
    if (!extra.empty()) url += ";" + std::string(extra);
    return url;
  }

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

  ScratchDir dir_;
  std::unique_ptr<TCustomConnection> connection_;
};

}  // namespace tarlic::test
