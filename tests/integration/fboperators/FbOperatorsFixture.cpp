/*
 * Opens Firebird databases through the driver, reads their catalogue and tables back as text, and
 * builds and runs the scripts under test. The readers of triggers, keys, generators and rows all
 * end in Query, and those that return lists sort in SQL, so snapshots taken before and after a run
 * compare with ==. Create and Open hand out an owning pointer: a test has to drop it before Run,
 * because the embedded engine keeps the file to one process.
 */
#include "FbOperatorsFixture.h"

#include "DriverRows.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic::test {

namespace {

// Catalogue names come in padded CHAR columns.
std::string Trimmed(const Value& v) {
  // A null gets a visible text, so a missing flag or rule shows up in a comparison instead of
  // passing for an empty one.
  if (v.isNull()) return "<null>";
  std::string text = v.asText();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

FbDb::FbDb(const std::string& path, bool create) {
  driver::ConnectParams params;
  params.protocol = "firebird-3.0";
  params.database = path;
  params.user = "SYSDBA";
  params.password = "fboperators-not-a-secret";
  if (create) params.properties.emplace_back("create", "true");
  db_ = driver::OpenFirebirdConnection(params);
}

int64_t FbDb::Exec(std::string_view sql, const std::vector<Value>& params) {
  return ExecSql(*db_, sql, params);
}

void FbDb::ExecAll(const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) Exec(sql);
}

std::vector<Row> FbDb::Query(std::string_view sql, const std::vector<Value>& params) {
  return QueryRows(*db_, sql, params);
}

int64_t FbDb::Scalar(std::string_view sql) {
  // Both at() calls check bounds, so a query that returns no row throws here.
  return Query(sql).at(0).at(0).asInt();
}

std::vector<std::string> FbDb::TriggerStates(std::string_view table) {
  std::vector<std::string> states;
  // A null system flag counts as 0, a user trigger. The table name is matched exactly, so it must
  // be spelt as the catalogue stores it: T for a table created without quotes.
  for (const Row& row :
       Query("select RDB$TRIGGER_NAME, RDB$TRIGGER_INACTIVE from RDB$TRIGGERS "
             "where RDB$RELATION_NAME = ? and coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
             {Text(table)}))
    states.push_back(Trimmed(row[0]) + "=" + Trimmed(row[1]));
  return states;
}

std::vector<std::string> FbDb::ForeignKeys() {
  // Position order keeps the pairing of the columns visible: a key on (ZCOL, ACOL) gives
  // "ZCOL,ACOL", where sorting by name would hide a swapped pair.
  const auto columns = [this](const Value& index) {
    std::string list;
    for (const Row& row : Query("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where "
                                "RDB$INDEX_NAME = ? order by RDB$FIELD_POSITION",
                                {Text(Trimmed(index))})) {
      if (!list.empty()) list += ",";
      list += Trimmed(row[0]);
    }
    return list;
  };
  std::vector<std::string> keys;
  // RDB$CONST_NAME_UQ leads to the primary or unique constraint the key refers to, and the index
  // of that constraint supplies the referenced columns.
  for (const Row& row :
       Query("select rc.RDB$CONSTRAINT_NAME, rc.RDB$RELATION_NAME, rc.RDB$INDEX_NAME, "
             "uq.RDB$RELATION_NAME, uq.RDB$INDEX_NAME, ref.RDB$UPDATE_RULE, ref.RDB$DELETE_RULE "
             "from RDB$RELATION_CONSTRAINTS rc "
             "join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
             "join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
             "where rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' order by 1")) {
    // For example "FK_C_P2 C(ZCOL,ACOL) -> P2(K1,K2) on update CASCADE on delete SET NULL". Index
    // names are left out, so a test that cares about them must read them itself.
    keys.push_back(Trimmed(row[0]) + " " + Trimmed(row[1]) + "(" + columns(row[2]) + ") -> " +
                   Trimmed(row[3]) + "(" + columns(row[4]) + ") on update " + Trimmed(row[5]) +
                   " on delete " + Trimmed(row[6]));
  }
  return keys;
}

int64_t FbDb::Generator(std::string_view name) {
  // A step of 0 reads the generator without moving it, and RDB$DATABASE holds exactly one row.
  return Scalar("select gen_id(" + std::string(name) + ", 0) from RDB$DATABASE");
}

std::vector<std::string> FbDb::Rows(std::string_view table) {
  std::vector<std::string> rows;
  for (const Row& row : Query("select * from " + std::string(table) + " order by 1")) {
    std::string text;
    // The bar follows each value, the last one too: 50, null, null, 0 becomes
    // "50|<null>|<null>|0|".
    for (const Value& v : row) text += (v.isNull() ? std::string("<null>") : v.asText()) + "|";
    rows.push_back(text);
  }
  return rows;
}

std::unique_ptr<FbDb> FbOperatorsTest::Create(std::string_view name) const {
  return std::make_unique<FbDb>(Path(name), true);
}

std::unique_ptr<FbDb> FbOperatorsTest::Open(std::string_view name) const {
  return std::make_unique<FbDb>(Path(name), false);
}

std::string FbOperatorsTest::ConnectLine(int n, std::string_view name) const {
  return "Connect" + std::to_string(n) + " \"" + Path(name) + "\" SYSDBA " + kPassword + ";\n";
}

RunResult FbOperatorsTest::Run(std::string_view script) {
  return RunScriptIn(TARLIC_BINARY, dir_, script);
}

std::string JoinComma(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ',';
    text += item;
  }
  return text;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

}  // namespace tarlic::test
