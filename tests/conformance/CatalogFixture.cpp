/*
 * Gives each catalogue test a fresh destination database and runs scripts against it through the
 * tarlic executable. SetUp fetches the backend's hooks and creates the database that Run connects
 * as slot 2, so it has to finish before Run is called. Exec and Rows open a connection of their
 * own per call, and the free functions pick lines and names out of a run's log.
 */
#include "CatalogFixture.h"

#include <algorithm>
#include <filesystem>

#include "DriverRows.h"
#include "util/Strings.h"

namespace tarlic::test {

void CatalogTest::SetUp() {
  BackendTest::SetUp();
  if (!Ready()) return;
  hooks_ = B().Catalog();
  // GTEST_SKIP leaves only this function, with dst_ still null, so a derived SetUp must check
  // before it goes on.
  if (hooks_ == nullptr)
    GTEST_SKIP() << B().Name() << ": its server has no catalogue of triggers, keys and generators";
  dst_ = CreateDb("dst");
}

void CatalogTest::Exec(const TestDatabase& db, const std::vector<std::string>& statements) {
  auto connection = db.Connect();
  for (const std::string& sql : statements) ExecSql(*connection, sql);
}

Texts CatalogTest::Rows(const TestDatabase& db, const std::string& sql) {
  auto connection = db.Connect();
  Texts rows;
  for (const Row& row : QueryRows(*connection, sql)) {
    std::string text;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += '|';
      std::string column = row[i].isNull() ? "<null>" : row[i].asText();
      while (!column.empty() && column.back() == ' ') column.pop_back();
      text += column;
    }
    rows.push_back(text);
  }
  return rows;
}

RunResult CatalogTest::Run(const std::string& body, const TestDatabase* source) const {
  std::string script;
  if (source != nullptr) script += "Connect1 \"" + source->Url() + "\";\n";
  script += "Connect2 \"" + dst_->Url() + "\";\n" + body;
  return RunScriptIn(TARLIC_BINARY, dir_, script);
}

Texts CatalogTest::RecoveryFiles() const {
  Texts files;
  // The iteration order is unspecified, so a caller must not rely on the order of the names.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("tarlic-recovery-")) files.push_back(name);
  }
  return files;
}

std::string LineAfter(const Texts& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  // A match on the very last line has no successor and counts as missing too.
  if (it == lines.end() || it + 1 == lines.end()) return "<missing>";
  return *(it + 1);
}

Texts LinesStartingWith(const Texts& lines, std::string_view prefix) {
  Texts found;
  for (const std::string& line : lines)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

Texts SortedNames(const std::string& list) {
  // Split would turn an empty list into one empty name.
  Texts names = list.empty() ? Texts{} : Split(list, ',');
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tarlic::test
