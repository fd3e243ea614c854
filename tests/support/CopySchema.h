// The schema the copy tests copy: a column of every common type, single and composite keys,
// a self-referencing foreign key and a cycle of two, names that must be quoted (mixed case, a
// blank, reserved words, letters beyond ASCII), NULLs and empty texts, an identity column.
// Made on any backend with its own DDL; read back, definition and rows, through the program's
// own catalogue readers, to compare a copy with its source.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "E2EFixture.h"
#include "dataset/DataSet.h"
#include "dialect/TableSchema.h"

namespace tarlic::test {

// The tables of the schema, as the source creates them (quoted where they must be).
const std::vector<std::string>& CopyTables();

// Makes the schema, with its rows, in `db` of `backend`.
void MakeCopySchema(Db& db, const Backend& backend);

// A database read through the program's own access classes and catalogue readers.
class CatalogReader final : public CatalogSession {
 public:
  CatalogReader(const Backend& backend, const std::string& url);
  ~CatalogReader() override;

  bool OpenQuery(const std::string& sql, TDataSet*& query) override;
  int64_t ExecSQL(const std::string& sql) override;

  // The definition of the table called `name` in any letter case; fails the test when the
  // database has none.
  TableDefinition Read(const std::string& name);
  // Every row of `table`, ordered by its primary key, each value in a canonical text form
  // that does not depend on how the server types it (so that 1 and true, 12.50 and 12.5
  // compare equal, and nothing else does).
  std::vector<std::vector<std::string>> Rows(const TableDefinition& table);

  const Dialect& dialect() const { return DialectFor(kind_); }
  TServerKind Kind() const { return kind_; }

 private:
  TServerKind kind_;
  std::unique_ptr<TCustomConnection> connection_;
  std::unique_ptr<TDataSet> tool_;
};

// Failures of the test, one per way `copy` does not hold what `source` holds: a column
// missing, renamed beyond letter case, narrower, of another NOT NULL; a key, unique
// constraint, index or foreign key missing. Times need `finestFraction` digits of a second
// at most: as many as the destination keeps.
void ExpectSameDefinition(const TableDefinition& source, const TableDefinition& copy,
                          int finestFraction = 6);

// The schema's tables on `source` and `copy` hold the same definitions and the same rows,
// and each identity goes on after the highest key copied. Times need `finestFraction` digits
// of a second (0: as many as the copy's server keeps).
void ExpectSameSchema(CatalogReader& source, CatalogReader& copy, int finestFraction = 0);

}  // namespace tarlic::test
