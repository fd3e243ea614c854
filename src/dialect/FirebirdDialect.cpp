// Firebird and Interbase: the RDB$ system tables, foreign keys switched off by dropping them
// (the server cannot disable one) and generators.
#include <string>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/SqlQuoting.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// The table, the index name and one column name per row.
constexpr const char* kUniqueKeySql =
    "select rdb$relation_name TableName, idx.rdb$index_name IndexName, ids.rdb$field_name "
    "FieldName\r\n"
    "from RDB$INDICES idx, RDB$INDEX_SEGMENTS ids\r\n"
    "where\r\n"
    "(ids.rdb$index_name = idx.rdb$index_name)\r\n"
    "and ((idx.rdb$index_inactive = 0) or (idx.rdb$index_inactive is null))\r\n"
    "and (idx.rdb$unique_flag = 1)\r\n"
    "and ((idx.rdb$system_flag = 0) or (idx.rdb$system_flag is null))\r\n"
    "and (rdb$relation_name = '%s')\r\n"
    "order by idx.rdb$index_name";

// The key's columns are paired by their position in the two indices, so a key over several
// columns gives one row per column pair in key order. The referential actions and a named
// index are read as well: re-creating the key without them would change the schema.
constexpr const char* kForeignKeySql =
    "select\r\n"
    " rcfrom.RDB$CONSTRAINT_NAME as FKName,\r\n"
    " rcfrom.RDB$INDEX_NAME as IndexName,\r\n"
    " ifrom.RDB$RELATION_NAME as FromTable,\r\n"
    " isfrom.RDB$FIELD_NAME as FromField,\r\n"
    " ito.RDB$RELATION_NAME as ToTable,\r\n"
    " isto.RDB$FIELD_NAME as ToField,\r\n"
    " refc.RDB$UPDATE_RULE as UpdateRule,\r\n"
    " refc.RDB$DELETE_RULE as DeleteRule,\r\n"
    " ifrom.RDB$INDEX_TYPE as IndexType\r\n"
    "from\r\n"
    "RDB$INDICES ifrom,\r\n"
    "RDB$INDICES ito,\r\n"
    "RDB$INDEX_SEGMENTS isfrom,\r\n"
    "RDB$INDEX_SEGMENTS isto,\r\n"
    "RDB$RELATION_CONSTRAINTS rcfrom,\r\n"
    "RDB$REF_CONSTRAINTS refc\r\n"
    "where\r\n"
    "(ifrom.RDB$FOREIGN_KEY = ito.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(ifrom.RDB$INDEX_NAME = isfrom.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(ito.RDB$INDEX_NAME = isto.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(rcfrom.RDB$INDEX_NAME = ifrom.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(isfrom.RDB$FIELD_POSITION = isto.RDB$FIELD_POSITION)\r\n"
    "and\r\n"
    "(refc.RDB$CONSTRAINT_NAME = rcfrom.RDB$CONSTRAINT_NAME)";

// " ON UPDATE CASCADE" and the like; nothing for the default rules (RESTRICT, NO ACTION).
std::string ReferentialAction(const char* event, const TField& rule) {
  const std::string text = Trimmed(rule);
  if (text == "CASCADE" || text == "SET NULL" || text == "SET DEFAULT")
    return std::string(" ON ") + event + " " + text;
  return {};
}

// " USING [DESC] INDEX name" where the key's index is not the one the server would make for
// it anyway: that one is named after the constraint (or "RDB$FOREIGN<n>" for a key without
// a name) and ascending.
std::string IndexClause(const TField& constraintName, const TField& indexName,
                        const TField& indexType) {
  const std::string index = Trimmed(indexName);
  if (index.empty() || StartsWithText(index, "RDB$")) return {};
  const bool descending = !indexType.IsNull() && indexType.AsInteger() == 1;
  if (!descending && index == Trimmed(constraintName)) return {};
  return std::string(descending ? " USING DESC INDEX " : " USING INDEX ") + index;
}

// The key is dropped, and the statement that re-creates it kept as the entry's value: on
// Firebird the entry holds the only copy of the key's definition, so it must not go before
// the key is back, nor stay when the drop was refused.
void DisableConstraint(CatalogSession& session, std::vector<std::string>& switched,
                       const std::string& name) {
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  const std::string sql = std::string(kForeignKeySql) + " and (rcfrom.RDB$CONSTRAINT_NAME = " +
                          SqlStringLiteral(UpperCase(name)) +
                          ")\r\norder by isfrom.RDB$FIELD_POSITION";
  if (!session.OpenQuery(sql, query) || query->Eof()) RaiseConstraintNotFound(name);

  const std::string fromTable = Trimmed(query->FieldByName("FromTable"));
  const std::string toTable = Trimmed(query->FieldByName("ToTable"));
  const std::string actions = ReferentialAction("UPDATE", query->FieldByName("UpdateRule")) +
                              ReferentialAction("DELETE", query->FieldByName("DeleteRule"));
  const std::string index =
      IndexClause(query->FieldByName("FKName"), query->FieldByName("IndexName"),
                  query->FieldByName("IndexType"));
  std::string fromFields;
  std::string toFields;
  for (; !query->Eof(); query->Next()) {
    if (!fromFields.empty()) {
      fromFields += ',';
      toFields += ',';
    }
    fromFields += Trimmed(query->FieldByName("FromField"));
    toFields += Trimmed(query->FieldByName("ToField"));
  }
  query->Close();

  const std::string recreate = "ALTER TABLE " + fromTable + " ADD CONSTRAINT " + name +
                               " FOREIGN KEY (" + fromFields + ") REFERENCES " + toTable + "(" +
                               toFields + ")" + actions + index;
  session.ExecSQL("ALTER TABLE " + fromTable + " DROP CONSTRAINT " + name);
  SetEntry(switched, name, recreate);
}

void EnableConstraint(CatalogSession& session, std::vector<std::string>& switched,
                      const std::string& name) {
  auto entry = FindEntry(switched, name);
  if (entry == switched.end()) throw Error(messages::ConstraintNotSwitchedOff(name));
  const std::string recreate = entry->substr(entry->find('=') + 1);
  session.ExecSQL(recreate);
  DeleteEntry(switched, name);
}

class Firebird final : public Dialect {
 public:
  TServerKind Kind() const override { return skInterbase; }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::Upper, '"', '"', FirebirdReservedWords()};
    return rules;
  }
  // Compared here rather than by the server, whose UPPER does not fold every letter alike in
  // every character set; a database holds few enough relations to read them all.
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string&,
                                            const std::string& table) const override {
    std::vector<CatalogTable> found;
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select RDB$RELATION_NAME from RDB$RELATIONS", query)) return found;
    const std::string wanted = UpperCaseName(table);
    for (; !query->Eof(); query->Next()) {
      const std::string name = Trimmed(query->Fields(0));
      if (UpperCaseName(name) == wanted) found.push_back({std::string(), name, name});
    }
    return found;
  }

  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    TDataSet* rows = nullptr;
    if (!session.OpenQuery(WithTableName(kUniqueKeySql, table), rows)) return {};
    return FirstKeyColumns(*rows);  // the tool query is left open
  }

  void SwitchConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name,
                        bool enable) const override {
    if (enable)
      EnableConstraint(session, off.Constraints, name);
    else
      DisableConstraint(session, off.Constraints, name);
  }

  std::string TriggerCatalogSQL(TTriggerKinds kinds, std::string_view table,
                                std::string_view) const override {
    std::string sql =
        "select RDB$RELATION_NAME, RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE from RDB$TRIGGERS where "
        "RDB$RELATION_NAME = " +
        SqlStringLiteral(table) + " and RDB$TRIGGER_INACTIVE <> 1";
    // The server's trigger type is the kind code plus one (1 before insert ... 6 after
    // delete).
    std::string list;
    for (int kind = 0; kind < kTriggerKindCount; ++kind) {
      if (!kinds.Contains(kind)) continue;
      if (!list.empty()) list += ',';
      list += std::to_string(kind + 1);
    }
    if (!list.empty()) sql += " and RDB$TRIGGER_TYPE in (" + list + ")";
    return sql;
  }

  bool DecodeTriggerRow(TDataSet* row, TTriggerDesc& desc) const override {
    if (row == nullptr) return false;
    ReadTriggerNames(*row, desc);
    const TField& type = row->Fields(2);
    desc.Kind = kNoTriggerKind;
    if (type.IsNull()) return true;
    // Types above 9 (a trigger on several events) give a code no kind set holds; one that
    // does not fit a byte must not wrap round into a real kind.
    const int64_t code = type.AsInteger() - 1;
    if (code >= 0 && code < kNoTriggerKind) desc.Kind = static_cast<uint8_t>(code);
    return true;
  }

  std::string TriggerEnableSQL() const override { return "alter trigger %s active"; }
  std::string TriggerDisableSQL() const override { return "alter trigger %s inactive"; }

  bool ListGenerators(CatalogSession& session, std::vector<std::string>& list) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    // Firebird 3 gives user generators the flag 0 where older servers left it null; identity
    // columns' generators (flag 6) and the system's own stay out.
    if (!session.OpenQuery("select RDB$GENERATOR_NAME from RDB$GENERATORS WHERE "
                           "(RDB$SYSTEM_FLAG is Null or RDB$SYSTEM_FLAG = 0)",
                           query))
      return false;
    for (; !query->Eof(); query->Next()) list.push_back(Trimmed(query->Fields(0)));
    query->Close();
    return true;
  }

  std::optional<int64_t> ReadGenerator(CatalogSession& session,
                                       const std::string& name) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select Gen_Id(" + name + ", 0) from RDB$DATABASE", query))
      return std::nullopt;
    return FirstInteger(*query);
  }

  bool SetGenerator(CatalogSession& session, const std::string& name,
                    int64_t value) const override {
    try {
      session.ExecSQL("SET GENERATOR " + name + " TO " + std::to_string(value));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

}  // namespace

const Dialect& FirebirdDialect() {
  static const Firebird dialect;
  return dialect;
}

}  // namespace tarlic
