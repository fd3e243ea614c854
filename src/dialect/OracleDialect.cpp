// Oracle: the SYS.ALL_ views of the session's current schema, constraints that the server
// disables in place, sequences, and the generators table some schemas keep to emulate
// Interbase generators.
#include <algorithm>
#include <array>
#include <string>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/SqlQuoting.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr const char* kCurrentSchemaSql =
    "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL";

// The table, the constraint name and one column name per row.
constexpr const char* kUniqueKeySql =
    "SELECT CON.TABLE_NAME, CON.CONSTRAINT_NAME,\r\n"
    "  CAST(COL.COLUMN_NAME AS VARCHAR(32)) COLUMN_NAME, CON.CONSTRAINT_TYPE\r\n"
    "FROM SYS.ALL_CONSTRAINTS CON, SYS.ALL_CONS_COLUMNS COL\r\n"
    "WHERE\r\n"
    "  CON.OWNER = %s\r\n"
    "  AND (CON.R_OWNER = CON.OWNER OR CON.R_OWNER IS NULL)\r\n"
    "  AND CON.TABLE_NAME = '%s'\r\n"
    "  AND CON.CONSTRAINT_TYPE IN ('P', 'U')\r\n"
    "  AND CON.STATUS = 'ENABLED'\r\n"
    "  AND COL.OWNER = CON.OWNER\r\n"
    "  AND COL.CONSTRAINT_NAME = CON.CONSTRAINT_NAME\r\n"
    "ORDER BY CON.CONSTRAINT_TYPE, CON.TABLE_NAME, CON.CONSTRAINT_NAME";

// The catalogue keeps the owner and the table name apart: "OWNER.TABLE" is looked up as
// owner OWNER and table TABLE; a name without an owner is looked up in the session's
// current schema.
std::string UniqueKeyQuery(const std::string& table) {
  const QualifiedName parts = SplitQualifiedName(table);
  const std::string owner = parts.owner ? SqlStringLiteral(UpperCaseName(*parts.owner))
                                        : std::string("(") + kCurrentSchemaSql + ")";
  // The table's place comes after the owner's: fill it first, so that nothing the owner's
  // text holds is taken for a place.
  std::string sql = kUniqueKeySql;
  sql.replace(sql.rfind("%s"), 2, EscapeSqlQuotes(UpperCaseName(parts.name)));
  sql.replace(sql.find("%s"), 2, owner);
  return sql;
}

// A generator name as a script writes it, which is SQL text ("NAME" or "OWNER.NAME", each part
// plain or in double quotes), split into the names the catalogue holds: a plain part as the
// server folds it, a quoted one as it stands between its quotes.
QualifiedName CatalogNameOf(std::string_view written) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  bool wasQuoted = false;
  auto endPart = [&] {
    if (!wasQuoted) parts.back() = UpperCaseName(parts.back());
    wasQuoted = false;
  };
  for (size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (c == '"' && quoted && i + 1 < written.size() && written[i + 1] == '"') {
      parts.back() += c;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      wasQuoted = true;
    } else if (c == '.' && !quoted) {
      endPart();
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  endPart();
  if (parts.size() == 1) return {std::nullopt, parts[0]};
  std::string name = parts[1];
  for (size_t i = 2; i < parts.size(); ++i) name += "." + parts[i];
  return {parts[0], name};
}

// Event of a kind: 0 insert, 1 update, 2 delete.
constexpr std::array<std::string_view, 3> kEvents = {"'%INSERT%'", "'%UPDATE%'", "'%DELETE%'"};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

uint8_t TriggerKind(const TField& type, const TField& event) {
  const std::string typeText = type.AsString();
  const std::string eventText = event.AsString();
  // A trigger on several events takes the first of insert, update, delete that it names.
  const int eventIndex = Contains(eventText, "INSERT") ? 0 : Contains(eventText, "UPDATE") ? 1 : 2;
  // Instead-of triggers keep their own kinds, so that the kind words that switched them off
  // also find them when switching on again.
  if (Contains(typeText, "INSTEAD OF")) return static_cast<uint8_t>(tkInsteadInsert + eventIndex);
  const int after = Contains(typeText, "AFTER") ? 1 : 0;
  return static_cast<uint8_t>(2 * eventIndex + after);
}

// Moves a sequence to `value` by drawing once with a stretched increment: true when done,
// false when there is no such sequence, none when nothing could be asked. The sequence's own
// increment is put back on every way out: left stretched, every later draw would jump by the
// stretch.
std::optional<bool> SetSequence(CatalogSession& session, const std::string& owner,
                                const std::string& sequence, const std::string& name,
                                int64_t value) {
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!session.OpenQuery("select INCREMENT_BY from SYS.ALL_SEQUENCES where SEQUENCE_OWNER=" +
                             SqlStringLiteral(owner) +
                             " and SEQUENCE_NAME=" + SqlStringLiteral(sequence),
                         query))
    return std::nullopt;
  const std::optional<int64_t> increment = FirstInteger(*query);
  query->Close();
  if (!increment) return false;

  const std::string nextVal = "select " + name + ".NextVal from Dual";
  session.OpenQuery(nextVal, query);
  const std::optional<int64_t> current = FirstInteger(*query);
  query->Close();
  if (!current) throw Error("Sequence " + name + " gave no value");
  if (*current == value) return true;

  const std::string restore =
      "alter sequence " + name + " increment by " + std::to_string(*increment);
  int64_t stretch = 0;
  if (__builtin_sub_overflow(value, *current, &stretch))
    throw Error("Sequence " + name + ": the step from " + std::to_string(*current) + " to " +
                std::to_string(value) + " does not fit 64 bits");
  session.ExecSQL("alter sequence " + name + " increment by " + std::to_string(stretch));
  try {
    session.OpenQuery(nextVal, query);
    query->Close();
    session.ExecSQL(restore);
  } catch (...) {
    try {
      session.ExecSQL(restore);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  return true;
}

class Oracle final : public Dialect {
  // "OWNER.NAME" as the trigger catalogue joins them, as SQL text. The catalogue puts the
  // dot between the two, so the first dot is the one: a dot in an owner's name is rarer than
  // one in a trigger's.
  std::string QualifiedSql(const std::string& name) const {
    const QualifiedName parts = SplitQualifiedName(name);
    if (!parts.owner) return QuoteName(parts.name);
    return QuoteName(*parts.owner) + "." + QuoteName(parts.name);
  }

 public:
  TServerKind Kind() const override { return skOracle; }
  const char* RecoveryClient() const override { return "sqlplus USER/PASSWORD@DATABASE @FILE"; }
  // sqlplus: a PL/SQL unit ends at a line holding "/" alone, other statements at ";" too.
  const char* Int64Type() const override { return "number(19)"; }
  const SqlScriptRules& ScriptRules() const override {
    static const SqlScriptRules rules = [] {
      SqlScriptRules r;
      r.alternativeQuotes = true;
      r.end = SqlScriptRules::End::SlashLine;
      r.blockObjects = {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY"};
      r.blockStarts = {"DECLARE", "BEGIN"};
      return r;
    }();
    return rules;
  }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::Upper, '"', '"', OracleReservedWords()};
    return rules;
  }
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string& schema,
                                            const std::string& table) const override {
    std::vector<CatalogTable> found;
    const std::string owner = schema.empty() ? std::string("(") + kCurrentSchemaSql + ")"
                                             : "upper(" + SqlStringLiteral(schema) + ")";
    ForEachRow(session,
               "select OWNER, OBJECT_NAME from SYS.ALL_OBJECTS where OBJECT_TYPE in "
               "('TABLE', 'VIEW') and upper(OBJECT_NAME) = upper(" +
                   SqlStringLiteral(table) + ") and " +
                   (schema.empty() ? "OWNER = " : "upper(OWNER) = ") + owner +
                   " order by OWNER, OBJECT_NAME",
               [&](TDataSet& row) {
                 const std::string ownerName = Trimmed(row.Fields(0));
                 const std::string name = Trimmed(row.Fields(1));
                 found.push_back({ownerName, name, ownerName + "." + name});
               });
    return found;
  }

  std::string CurrentSchema(CatalogSession& session) const override {
    TDataSet* query = nullptr;
    if (!session.OpenQuery(kCurrentSchemaSql, query)) return {};
    std::string schema = query->Eof() ? std::string() : query->Fields(0).AsString();
    query->Close();
    return schema;
  }

  bool IsView(CatalogSession& session, const std::string& owner,
              const std::string& view) const override {
    const std::string condition = owner.empty() ? std::string("= (") + kCurrentSchemaSql + ")"
                                                : "= " + SqlStringLiteral(owner);
    // The view name is quoted as well: a quote in it must not end the literal.
    const std::string sql = "select count(*) from SYS.ALL_VIEWS where OWNER " + condition +
                            " and VIEW_NAME = " + SqlStringLiteral(UpperCaseName(view));
    TDataSet* query = nullptr;
    if (!session.OpenQuery(sql, query)) return false;
    const int64_t count = query->Eof() ? 0 : query->Fields(0).AsInteger();
    query->Close();
    return count > 0;
  }

  std::vector<std::string> UserViews(CatalogSession& session) const override {
    return FirstColumnTexts(session,
                            std::string("select VIEW_NAME from SYS.ALL_VIEWS where OWNER = (") +
                                kCurrentSchemaSql + ") order by VIEW_NAME");
  }

  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    TDataSet* rows = nullptr;
    if (!session.OpenQuery(UniqueKeyQuery(table), rows)) return {};
    return FirstKeyColumns(*rows);  // the tool query is left open
  }

  void SwitchConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name,
                        bool enable) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    // The script's name is the one the server reads unquoted: the catalogue holds it folded.
    const std::string constraint = UpperCaseName(name);
    const std::string sql =
        "select TABLE_NAME from SYS.ALL_CONSTRAINTS where Owner = User and CONSTRAINT_NAME = " +
        SqlStringLiteral(constraint);
    if (!session.OpenQuery(sql, query) || query->Eof()) RaiseConstraintNotFound(name);
    const std::string table = Trimmed(query->Fields(0));
    query->Close();

    const std::string head =
        "ALTER TABLE " + QuoteName(table) + " MODIFY CONSTRAINT " + QuoteName(constraint) + " ";
    if (enable) {
      SwitchOnRecoverably(session, off, head + "enable");
      DeleteEntry(off.Constraints, name);
    } else {
      const bool offBefore = FindEntry(off.Constraints, name) != off.Constraints.end();
      SwitchOffRecoverably(session, off, RecoveryClient(), head + "disable", head + "enable",
                           offBefore);
      SetEntry(off.Constraints, name, "1");
    }
  }

  std::string TriggerCatalogSQL(TTriggerKinds kinds, std::string_view table,
                                std::string_view owner) const override {
    std::string sql =
        "select OWNER || '.' || TABLE_NAME, OWNER || '.' || TRIGGER_NAME, TRIGGER_TYPE,   "
        "TRIGGERING_EVENT from SYS.ALL_TRIGGERS where TABLE_OWNER = " +
        SqlStringLiteral(owner) + " and TABLE_NAME = " + SqlStringLiteral(table) +
        " and STATUS = 'ENABLED'";
    std::string filter;
    for (int kind = 0; kind < kTriggerKindCount; ++kind) {
      if (!kinds.Contains(kind)) continue;
      // Instead-of triggers have the type "INSTEAD OF"; they are the ones on views.
      std::string_view timing = kind >= tkInsteadInsert ? "'INSTEAD OF%'"
                                : kind % 2 == 0         ? "'BEFORE%'"
                                                        : "'AFTER%'";
      const int event = kind >= tkInsteadInsert ? kind - tkInsteadInsert : kind / 2;
      std::string term = "(TRIGGER_TYPE Like ";
      term += timing;
      term += ") and (TRIGGERING_EVENT Like ";
      term += kEvents[event];
      term += ')';
      AppendOrTerm(filter, term);
    }
    if (!filter.empty()) sql += " and (" + filter + ")";
    return sql;
  }

  bool DecodeTriggerRow(TDataSet* row, TTriggerDesc& desc) const override {
    if (row == nullptr) return false;
    ReadTriggerNames(*row, desc);
    desc.Kind = TriggerKind(row->Fields(2), row->Fields(3));
    return true;
  }

  std::string TriggerEnableSQL() const override { return "alter trigger %s enable"; }
  std::string TriggerDisableSQL() const override { return "alter trigger %s disable"; }

  void SwitchTrigger(CatalogSession& session, SlotSwitchedOff& off, const std::string& trigger,
                     const std::string& table, bool enable) const override {
    SwitchTriggerRecoverably(session, off, *this, trigger, table, QualifiedSql(trigger),
                             QualifiedSql(table), enable);
  }

  // The sequences of the current schema, then the rows of the generators table, where the
  // schema has one.
  bool ListGenerators(CatalogSession& session, std::vector<std::string>& list) const override {
    const std::string owner = CurrentSchema(session);
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select SEQUENCE_NAME from SYS.ALL_SEQUENCES WHERE SEQUENCE_OWNER=" +
                               SqlStringLiteral(owner),
                           query))
      return false;
    // As a script would write them, so that they go into SQL as they come back.
    for (; !query->Eof(); query->Next()) list.push_back(QuoteName(Trimmed(query->Fields(0))));
    query->Close();
    try {
      if (!session.OpenQuery("select Name from Generators", query)) return true;
      for (; !query->Eof(); query->Next()) {
        std::string name = Trimmed(query->Fields(0));
        const bool known = std::any_of(list.begin(), list.end(), [&](const std::string& item) {
          return SameText(item, name);
        });
        if (!known) list.push_back(std::move(name));
      }
      query->Close();
    } catch (const std::exception&) {
      // The generators table is optional.
    }
    return true;
  }

  // Reading a sequence draws its next value.
  std::optional<int64_t> ReadGenerator(CatalogSession& session,
                                       const std::string& name) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    std::optional<int64_t> value;
    try {
      if (session.OpenQuery("select " + name + ".NextVal from DUAL", query))
        value = FirstInteger(*query);
    } catch (const std::exception&) {
      // Not a sequence: perhaps a row of the generators table.
    }
    if (value) return value;
    try {
      if (session.OpenQuery("select GEN_ID(" + SqlStringLiteral(name) + ", 0) from DUAL", query))
        value = FirstInteger(*query);
    } catch (const std::exception&) {
    }
    return value;
  }

  bool SetGenerator(CatalogSession& session, const std::string& name,
                    int64_t value) const override {
    try {
      const QualifiedName parts = CatalogNameOf(name);
      const std::string owner = parts.owner ? *parts.owner : CurrentSchema(session);
      const std::optional<bool> done = SetSequence(session, owner, parts.name, name, value);
      if (!done) return false;
      if (*done) return true;
    } catch (const std::exception&) {
      // Not a sequence that could be moved: the generators table's procedure may know it.
    }
    try {
      session.ExecSQL("begin\n  SetGenerator('" + EscapeSqlQuotes(name) + "', " +
                      std::to_string(value) + ");\nend;");
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

}  // namespace

const Dialect& OracleDialect() {
  static const Oracle dialect;
  return dialect;
}

}  // namespace tarlic
