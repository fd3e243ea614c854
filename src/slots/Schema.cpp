// The schema a name without one belongs to, and whether a name is a view. Only Oracle has
// schemas and views that the table name resolution needs to know of.
#include "access/zvDBAccess.h"
#include "dataset/DataSet.h"
#include "slots/CatalogText.h"
#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr const char* kCurrentSchemaSql =
    "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL";

}  // namespace

std::string TMoveUnit::GetCurrentSchema() {
  if (!Connected() || ServerKind() != skOracle) return {};
  TDataSet* query = nullptr;
  if (!OpenQuery(kCurrentSchemaSql, query)) return {};
  std::string schema = query->Eof() ? std::string() : query->Fields(0).AsString();
  query->Close();
  return schema;
}

bool TMoveUnit::IsView(const std::string& owner, const std::string& view) {
  if (!Connected() || ServerKind() != skOracle) return false;
  const std::string condition =
      owner.empty() ? std::string("= (") + kCurrentSchemaSql + ")" : "= " + SqlStringLiteral(owner);
  // The view name is quoted as well: a quote in it must not end the literal.
  const std::string sql = "select count(*) from SYS.ALL_VIEWS where OWNER " + condition +
                          " and VIEW_NAME = '" + EscapeSqlQuotes(UpperCase(view)) + "'";
  TDataSet* query = nullptr;
  if (!OpenQuery(sql, query)) return false;
  const int64_t count = query->Eof() ? 0 : query->Fields(0).AsInteger();
  query->Close();
  return count > 0;
}

}  // namespace tarlic
