// SQLite: the pragma table functions. The server has no triggers to switch, no foreign keys
// to switch one by one and no generators; everything but the unique key is neutral.
#include <string>

#include "dataset/DataSet.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/SqlQuoting.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

class Sqlite final : public Dialect {
 public:
  // sqlite3: the BEGIN ... END of CREATE TRIGGER; sqlite3_exec takes a text of several
  // statements, so Execute does too.
  const SqlScriptRules& ScriptRules() const override {
    static const SqlScriptRules rules = [] {
      SqlScriptRules r;
      r.backQuotes = true;
      r.brackets = true;
      r.blockObjects = {"TRIGGER"};
      r.severalPerExecute = true;
      return r;
    }();
    return rules;
  }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::Any, '"', '"', SqliteReservedWords()};
    return rules;
  }
  // SQLite tells names apart only beyond the case of ASCII letters, as SameText does.
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string& schema,
                                            const std::string& table) const override {
    std::vector<CatalogTable> found;
    const std::string master =
        schema.empty() ? std::string("sqlite_master") : QuoteName(schema) + ".sqlite_master";
    ForEachRow(session, "select name from " + master + " where type in ('table', 'view')",
               [&](TDataSet& row) {
                 const std::string name = row.Fields(0).AsString();
                 if (SameText(name, table))
                   found.push_back({schema, name, schema.empty() ? name : schema + "." + name});
               });
    return found;
  }

  std::vector<std::string> UserViews(CatalogSession& session) const override {
    return FirstColumnTexts(session,
                            "select name from sqlite_master where type = 'view' order by name");
  }

  // The primary key when the table has one (an INTEGER PRIMARY KEY has no index of its own,
  // so it is read from the table's columns), else the unique index with the lowest name
  // that covers whole rows: partial indexes and indexes on expressions do not make a row
  // unique.
  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    QualifiedName parts = SplitQualifiedName(table);
    TDataSet* rows = nullptr;
    // A table's own name may hold a dot: "a.b" names table b of schema a only where the
    // database has a schema a, as the server reads it; else it is the table "a.b".
    if (parts.owner && !parts.owner->empty()) {
      if (!session.OpenQuery("select 1 from pragma_database_list where name = " +
                                 SqlStringLiteral(*parts.owner) + " collate nocase",
                             rows))
        return {};
      const bool schemaExists = !rows->Eof();
      rows->Close();
      if (!schemaExists) parts = {std::nullopt, table};
    }
    const std::string schema = parts.owner.value_or(std::string());
    const std::string schemaArg = schema.empty() ? std::string() : ", " + SqlStringLiteral(schema);
    const std::string tableArg = SqlStringLiteral(parts.name) + schemaArg;

    if (!session.OpenQuery(
            "select name from pragma_table_info(" + tableArg + ") where pk > 0 order by pk", rows))
      return {};
    std::string result;
    for (; !rows->Eof(); rows->Next()) {
      if (!result.empty()) result += ',';
      result += rows->Fields(0).AsString();
    }
    rows->Close();
    if (!result.empty()) return result;

    if (!session.OpenQuery("select il.name, ii.name from pragma_index_list(" + tableArg +
                               ") il, pragma_index_info(il.name" + schemaArg +
                               ") ii where il.\"unique\" = 1 and il.partial = 0 order by "
                               "il.name, ii.seqno",
                           rows))
      return {};
    std::string index;
    bool usable = false;
    for (; !rows->Eof(); rows->Next()) {
      const std::string rowIndex = rows->Fields(0).AsString();
      if (rowIndex != index) {
        if (usable) break;  // the previous index was complete and usable
        index = rowIndex;
        usable = true;
        result.clear();
      }
      if (!usable) continue;
      if (rows->Fields(1).IsNull()) {
        usable = false;  // an expression in the index
        continue;
      }
      if (!result.empty()) result += ',';
      result += rows->Fields(1).AsString();
    }
    rows->Close();
    return usable ? result : std::string();
  }
};

}  // namespace

const Dialect& SqliteDialect() {
  static const Sqlite dialect;
  return dialect;
}

}  // namespace tarlic
