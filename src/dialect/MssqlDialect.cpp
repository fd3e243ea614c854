// MS SQL Server: the sys. catalogue views; triggers switched through their table, each one
// switched off kept in the run's recovery file until it is on again. Foreign keys and
// generators are not handled on this server.
#include <algorithm>
#include <array>
#include <string>

#include "dataset/DataSet.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/SqlQuoting.h"

namespace tarlic {

namespace {

// The table, the index name and one column name per row.
constexpr const char* kUniqueKeySql =
    "select t.name TableName, i.name IndexName, c.name FieldName\r\n"
    "from\r\n"
    "sys.tables t,\r\n"
    "sys.indexes i,\r\n"
    "sys.index_columns ic,\r\n"
    "sys.columns c\r\n"
    "where\r\n"
    "(t.object_id = i.object_id)\r\n"
    "and (i.is_unique = 1)\r\n"
    "and (ic.index_id = i.index_id) and (ic.object_id = t.object_id)\r\n"
    "and (c.column_id = ic.column_id) and (c.object_id = t.object_id)\r\n"
    "and (Upper(t.name) = Upper(%s))";

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A name as a constant compared with the catalogue's names, which are Unicode: a plain
// constant would pass through the database's code page, which need not hold its letters.
// ASCII passes that way unchanged, so only other names need the N'...' form.
std::string NameLiteral(std::string_view name) {
  std::string literal = IsAscii(name) ? std::string() : std::string("N");
  literal += SqlStringLiteral(name);
  return literal;
}

class Mssql final : public Dialect {
 public:
  TServerKind Kind() const override { return skMSSQL; }

  std::vector<std::string> UserViews(CatalogSession& session) const override {
    return FirstColumnTexts(
        session, "select name from sys.views where schema_id = schema_id() order by name");
  }
  // sqlcmd: batches between GO lines, each taken whole by the server.
  const SqlScriptRules& ScriptRules() const override {
    static const SqlScriptRules rules = [] {
      SqlScriptRules r;
      r.brackets = true;
      r.end = SqlScriptRules::End::GoLine;
      return r;
    }();
    return rules;
  }
  const char* RecoveryClient() const override {
    return "sqlcmd -S SERVER -U USER -d DATABASE -i FILE";
  }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::None, '[', ']', MssqlReservedWords()};
    return rules;
  }
  // The server compares names by the database's collation, which may tell cases apart.
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string& schema,
                                            const std::string& table) const override {
    std::vector<CatalogTable> found;
    const std::string inSchema = schema.empty()
                                     ? std::string("s.name = schema_name()")
                                     : "upper(s.name) = upper(N" + SqlStringLiteral(schema) + ")";
    ForEachRow(session,
               "select s.name, o.name from sys.objects o join sys.schemas s on "
               "s.schema_id = o.schema_id where o.type in ('U', 'V') and "
               "upper(o.name) = upper(N" +
                   SqlStringLiteral(table) + ") and " + inSchema + " order by s.name, o.name",
               [&](TDataSet& row) {
                 const std::string name = Trimmed(row.Fields(1));
                 found.push_back({Trimmed(row.Fields(0)), name, name});
               });
    return found;
  }

  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    TDataSet* rows = nullptr;
    std::string sql = kUniqueKeySql;
    sql.replace(sql.find("%s"), 2, NameLiteral(UpperCaseName(table)));
    if (!session.OpenQuery(sql, rows)) return {};
    return FirstKeyColumns(*rows);  // the tool query is left open
  }

  std::string TriggerCatalogSQL(TTriggerKinds kinds, std::string_view table,
                                std::string_view) const override {
    std::string sql =
        "select t.name, tr.name, te.type, tr.is_instead_of_trigger from sys.triggers tr, "
        "sys.trigger_events te, sys.tables t where (tr.object_id = te.object_id) and "
        "(tr.parent_id = t.object_id) and (tr.is_disabled = 0) and (Upper(t.name) = Upper(" +
        NameLiteral(table) + "))";
    // The server knows no before triggers: its ordinary triggers count as the before kinds,
    // and the after kinds select nothing of their own.
    struct Event {
      int ordinary;
      int instead;
      int type;
    };
    constexpr std::array<Event, 3> events = {
        Event{tkBeforeInsert, tkInsteadInsert, 1},
        Event{tkBeforeUpdate, tkInsteadUpdate, 2},
        Event{tkBeforeDelete, tkInsteadDelete, 3},
    };
    std::string filter;
    for (const Event& e : events) {
      const bool ordinary = kinds.Contains(e.ordinary);
      const bool instead = kinds.Contains(e.instead);
      if (!ordinary && !instead) continue;
      std::string term = "(te.type = " + std::to_string(e.type) + ")";
      if (ordinary && !instead) term += " and (tr.is_instead_of_trigger = 0)";
      if (!ordinary && instead) term += " and (tr.is_instead_of_trigger = 1)";
      AppendOrTerm(filter, "(" + term + ")");
    }
    if (!filter.empty()) sql += " and (" + filter + ")";
    return sql;
  }

  bool DecodeTriggerRow(TDataSet* row, TTriggerDesc& desc) const override {
    if (row == nullptr) return false;
    ReadTriggerNames(*row, desc);
    const TField& type = row->Fields(2);
    const TField& insteadOf = row->Fields(3);
    // Set first, so that a row with a NULL type or a type outside 1 to 3 still counts as read, yet
    // carries no real kind.
    desc.Kind = kNoTriggerKind;
    if (type.IsNull()) return true;
    // A NULL flag counts as an ordinary trigger. Type 2 with the flag set gives tkInsteadUpdate,
    // without it tkBeforeUpdate.
    const bool instead = !insteadOf.IsNull() && insteadOf.AsVariant().asBool();
    switch (type.AsInteger()) {
      case 1:
        desc.Kind = instead ? tkInsteadInsert : tkBeforeInsert;
        break;
      case 2:
        desc.Kind = instead ? tkInsteadUpdate : tkBeforeUpdate;
        break;
      case 3:
        desc.Kind = instead ? tkInsteadDelete : tkBeforeDelete;
        break;
      default:
        break;
    }
    return true;
  }

  // The arguments are numbered because the statement needs the table first: 0 is the trigger, 1
  // the table.
  std::string TriggerEnableSQL() const override { return "ALTER TABLE %1:s ENABLE TRIGGER %0:s"; }
  std::string TriggerDisableSQL() const override { return "ALTER TABLE %1:s DISABLE TRIGGER %0:s"; }

  void SwitchTrigger(CatalogSession& session, SlotSwitchedOff& off, const std::string& trigger,
                     const std::string& table, bool enable) const override {
    SwitchTriggerRecoverably(session, off, *this, trigger, table, QuoteName(trigger),
                             QuoteName(table), enable);
  }
};

}  // namespace

// Built on the first call; callers share the one object and do not own it.
const Dialect& MssqlDialect() {
  static const Mssql dialect;
  return dialect;
}

}  // namespace tarlic
