// A fresh Firebird database per test, on each way the tests reach one (the embedded engine
// and the throwaway server), opened in a connection slot the way a script opens it, and the
// slot as the catalogue session the table schema reads through.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "ScratchDir.h"
#include "SettledMove.h"
#include "Values.h"
#include "access/ZeosAccess.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"
#include "util/Strings.h"

namespace tarlic::test {

using Texts = std::vector<std::string>;

inline std::vector<const Backend*> FirebirdBackends() {
  return BackendsOfDriver("firebird");
}

// A definition as lines of text, one per column, key, index, foreign key and thing left
// out, so that a test's expectation reads as a table and a difference shows as lines.
inline std::string TypeText(const ColumnType& t) {
  static const char* const kinds[] = {"Boolean", "Integer", "Decimal",     "Float",     "Text",
                                      "Binary",  "Date",    "Time",        "Timestamp", "Interval",
                                      "Uuid",    "Json",    "Enumeration", "Other"};
  std::string text = kinds[static_cast<int>(t.kind)];
  switch (t.kind) {
    case TypeKind::Integer:
      text += "(" + std::to_string(t.bits) + (t.isUnsigned ? " unsigned)" : ")");
      break;
    case TypeKind::Float:
      text += "(" + std::to_string(t.bits) + ")";
      break;
    case TypeKind::Decimal:
      text += "(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
      break;
    case TypeKind::Text:
    case TypeKind::Binary:
      text += "(" + std::to_string(t.length) + (t.fixed ? " fixed)" : ")");
      break;
    case TypeKind::Time:
    case TypeKind::Timestamp:
      text += "(" + std::to_string(t.fraction) + (t.withTimeZone ? " tz)" : ")");
      break;
    default:
      break;
  }
  return text;
}

inline std::string Cols(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ",") + n;
  return text;
}

inline Texts Describe(const TableDefinition& def, bool withNative = false) {
  static const char* const defaults[] = {
      "", "Number", "Text", "CurrentDate", "CurrentTime", "CurrentTimestamp", "Expression"};
  Texts lines;
  for (const ColumnDefinition& c : def.columns) {
    std::string line = "column " + c.name + " " + TypeText(c.type);
    if (withNative) line += " [" + c.type.native + "]";
    if (c.notNull) line += " not null";
    if (c.identity) line += " identity";
    if (c.defaultValue.kind != ColumnDefault::Kind::None)
      line += std::string(" default ") + defaults[static_cast<int>(c.defaultValue.kind)] +
              (c.defaultValue.text.empty() ? "" : ":" + c.defaultValue.text);
    lines.push_back(line);
  }
  if (def.primaryKey)
    lines.push_back("primary key " + def.primaryKey->name + "(" + Cols(def.primaryKey->columns) +
                    ")");
  for (const KeyDefinition& k : def.uniques)
    lines.push_back("unique " + k.name + "(" + Cols(k.columns) + ")");
  for (const IndexDefinition& i : def.indexes)
    lines.push_back(std::string(i.unique ? "unique index " : "index ") + i.name + "(" +
                    Cols(i.columns) + ")");
  for (const ForeignKeyDefinition& f : def.foreignKeys)
    lines.push_back("foreign key " + f.name + "(" + Cols(f.columns) + ") -> " + f.refTable + "(" +
                    Cols(f.refColumns) + ")" + (f.onDelete.empty() ? "" : " delete " + f.onDelete) +
                    (f.onUpdate.empty() ? "" : " update " + f.onUpdate));
  for (const std::string& n : def.notCopied) lines.push_back("not copied: " + n);
  return lines;
}

class SchemaTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    database_ = CreateDb("schema");
    unit_ = &db_.Connect(2, database_->Url());
    session_ = std::make_unique<UnitSession>(*unit_);
  }
  const TableSchema& Schema() const { return SchemaFor(skInterbase); }
  CatalogSession& Session() { return *session_; }
  TMoveUnit& Unit() { return *unit_; }

  void Exec(const std::string& sql) { unit_->ExecSQL(sql); }
  void ExecAll(const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) Exec(sql);
  }

  // Every row of a query, read through the slot as a script's statements read.
  std::vector<Row> Values(const std::string& sql) {
    TDataSet* query = nullptr;
    std::vector<Row> rows;
    EXPECT_TRUE(unit_->OpenQuery(sql, query)) << sql;
    for (; !query->Eof(); query->Next()) {
      Row row(static_cast<size_t>(query->FieldCount()));
      for (int i = 0; i < query->FieldCount(); ++i) row[i].assign(query->Fields(i).AsVariant());
      rows.push_back(std::move(row));
    }
    query->Close();
    return rows;
  }
  // The same with each value as text without its padding, joined by "|".
  Texts Rows(const std::string& sql) {
    Texts lines;
    for (const Row& row : Values(sql)) {
      std::string line;
      for (const Value& value : row)
        line += (line.empty() ? "" : "|") + std::string(Trim(value.asText()));
      lines.push_back(line);
    }
    return lines;
  }

  // Another connection, to a database of the test or to another server.
  static std::unique_ptr<TCustomConnection> Connect(const std::string& url) {
    auto connection = TZAccess::Class()->CreateConnection(url);
    if (!connection) throw Error("the URL was not taken: " + url);
    return connection;
  }
  static std::unique_ptr<TDataSet> QueryOn(TCustomConnection* on, std::string_view sql,
                                           TDataSetKind kind) {
    auto ds = TZAccess::Class()->CreateDataSet(on, kind);
    TZAccess::Class()->SetCommandText(ds.get(), sql);
    return ds;
  }
  static void ExecOn(TCustomConnection* on, const std::string& sql) {
    auto tool = QueryOn(on, "", dkQuery);
    TZAccess::Class()->ExecuteStatement(tool.get(), sql, nullptr, nullptr);
  }

  // Moves the rows of `select` on `source` into `table` of the test's database (key ID) as a
  // connection slot sets a move up; the problems it reports.
  Texts Move(TCustomConnection* source, const std::string& select, const std::string& table,
             TBatchMode mode) {
    if (!destination_) destination_ = Connect(database_->Url());
    auto from = QueryOn(source, select, dkCursor);
    auto into = QueryOn(destination_.get(), "select * from " + table + " where (1 = 2)", dkCursor);
    SettledMove<> mover;
    mover.SetCommitCount(100);
    mover.SetUseSQL(true);
    mover.SetSource(from.get());
    mover.Target(into.get(), {"ID"});
    mover.Settings.BatchMode = mode;
    mover.Execute();
    return mover.Result().Problems;
  }

  TableDefinition Read(const std::string& name) {
    return Schema().ReadTable(Session(), CatalogTable{std::string(), name, name});
  }

  std::unique_ptr<TestDatabase> database_;
  TmDB db_;
  TMoveUnit* unit_ = nullptr;
  std::unique_ptr<UnitSession> session_;
  std::unique_ptr<TCustomConnection> destination_;
};

}  // namespace tarlic::test
