// SQLite databases of the test's scratch folder reached through a connection slot, natively
// or through the SQLite ODBC driver, with the slot as the session the table definitions are
// read and created on, and a definition written out as text so that a test compares whole
// definitions and a failure shows where they part.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic::test {

// One line per column, key, index, foreign key and item not copied.
std::string DefinitionText(const TableDefinition& table);
std::string TypeText(const ColumnType& type);

class SchemaTest : public BackendTest {
 protected:
  void SetUp() override;

  // The schema the slot's server kind picks: the connection says which server it reaches.
  const TableSchema& Schema() const { return SchemaFor(unit_->ServerKind()); }
  CatalogSession& Session() { return *session_; }
  TMoveUnit& Unit() { return *unit_; }
  void Exec(const std::vector<std::string>& statements);
  TableDefinition Read(const std::string& table);

  std::unique_ptr<TestDatabase> database_;
  TmDB db_;  // after database_: the connections close before it goes
  TMoveUnit* unit_ = nullptr;
  std::unique_ptr<UnitSession> session_;
};

// The SQLite backends that run here: the program's own driver, and the ODBC driver where it
// is registered.
std::vector<const Backend*> SqliteBackends();

}  // namespace tarlic::test
