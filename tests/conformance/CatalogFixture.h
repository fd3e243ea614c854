// The catalogue behaviours that every server with triggers, foreign keys and generators
// shares, through scripts run by the real tarlic executable: each backend gives its DDL and
// its catalogue queries (CatalogHooks.h), the test bodies are the same for all. A backend
// whose server has no such catalogue here is skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "CatalogHooks.h"
#include "LogLines.h"
#include "ScriptRun.h"

namespace tarlic::test {

using Texts = std::vector<std::string>;

class CatalogTest : public BackendTest {
 protected:
  void SetUp() override;

  const CatalogHooks& Hooks() const { return *hooks_; }

  // Runs each statement on its own, on a connection that is closed again before this
  // returns: an embedded engine keeps its file to one process, and tarlic runs next.
  static void Exec(const TestDatabase& db, const std::vector<std::string>& statements);
  // Every row of a query, the columns joined by "|" ("<null>" for NULL), blanks at the end
  // of a column cut (Firebird's names come in fixed-length columns).
  static Texts Rows(const TestDatabase& db, const std::string& sql);

  // Runs `body` after a line that connects slot 2 to the test's database, and after one
  // that connects slot 1 to `source` where there is one.
  RunResult Run(const std::string& body, const TestDatabase* source = nullptr) const;
  // The recovery files a run left in the test's folder.
  Texts RecoveryFiles() const;

  std::unique_ptr<TestDatabase> dst_;

 private:
  const CatalogHooks* hooks_ = nullptr;
};

// The line after the first line equal to `line`; "<missing>" when there is none.
std::string LineAfter(const Texts& lines, const std::string& line);
// The lines that start with `prefix`.
Texts LinesStartingWith(const Texts& lines, std::string_view prefix);
// The names of a log's comma-separated list, sorted.
Texts SortedNames(const std::string& list);

}  // namespace tarlic::test
