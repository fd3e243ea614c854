/*
 * Holds the neutral answers a dialect gives until a subclass overrides them, the table lookup that
 * the dialects share, and the choice of dialect by server kind. FindTable is not virtual: it takes
 * its quoting rules from Names() and its candidates from TablesNamedLike, so a subclass changes
 * the lookup through those two. Most defaults report nothing found, while SwitchConstraint throws.
 */
#include "dialect/Dialect.h"

#include "dialect/SqlQuoting.h"

#include "dataset/Errors.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

const NameRules& Dialect::Names() const {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const NameRules rules{NameRules::Fold::None, '"', '"', StandardReservedWords()};
  return rules;
}

const SqlScriptRules& Dialect::ScriptRules() const {
  static const SqlScriptRules rules;
  return rules;
}

std::string Dialect::CurrentSchema(CatalogSession&) const {
  return {};
}

std::string Dialect::SchemaOfUnqualifiedName(const std::string& currentSchema) const {
  return currentSchema;
}

std::vector<CatalogTable> Dialect::TablesNamedLike(CatalogSession&, const std::string&,
                                                   const std::string&) const {
  return {};
}

std::optional<CatalogTable> Dialect::FindTable(CatalogSession& session, const std::string& schema,
                                               const std::string& table) const {
  const std::string schemaName = UnquoteName(Names(), schema);
  const std::string tableName = UnquoteName(Names(), table);
  const std::vector<CatalogTable> found = TablesNamedLike(session, schemaName, tableName);
  for (const CatalogTable& t : found) {
    // An exact spelling wins over the other candidates: with Orders and ORDERS both found, the
    // name ORDERS gives the second, while orders matches neither and ends in the error below.
    // Without a schema the name alone decides.
    if (t.name == tableName && (schemaName.empty() || t.schema == schemaName)) return t;
  }
  if (found.empty()) return std::nullopt;
  // A single candidate is taken even though its letter case differs from what was written.
  if (found.size() == 1) return found.front();
  // Taking one of them by chance would write into a table the script may not mean.
  std::string names;
  for (const CatalogTable& t : found) {
    if (!names.empty()) names += ", ";
    names += "\"" + (schemaName.empty() ? t.name : t.schema + "." + t.name) + "\"";
  }
  throw Error("Table \"" + table + "\" names several tables that differ only in letter case (" +
              names + "): write its name exactly as the catalogue spells it");
}

bool Dialect::IsView(CatalogSession&, const std::string&, const std::string&) const {
  return false;
}

std::vector<std::string> Dialect::UserViews(CatalogSession&) const {
  return {};
}

std::string Dialect::UniqueKeyFields(CatalogSession&, const std::string&) const {
  return {};
}

void Dialect::SwitchConstraint(CatalogSession&, SlotSwitchedOff&, const std::string&, bool) const {
  // Throws rather than returning quietly, since a caller would otherwise go on as if the key had
  // been switched.
  throw Error(messages::UnknownServerKind(static_cast<int>(Kind())));
}

std::string Dialect::TriggerCatalogSQL(TTriggerKinds, std::string_view, std::string_view) const {
  return {};
}

bool Dialect::DecodeTriggerRow(TDataSet*, TTriggerDesc&) const {
  return false;
}

void Dialect::SwitchTrigger(CatalogSession& session, SlotSwitchedOff&, const std::string& trigger,
                            const std::string& table, bool enable) const {
  // The template comes from a virtual call, so a subclass that supplies just the two templates
  // gets a working switch. Both names go in as given, with no quoting added here.
  session.ExecSQL(
      FormatTriggerSQL(enable ? TriggerEnableSQL() : TriggerDisableSQL(), trigger, table));
}

bool Dialect::ListGenerators(CatalogSession&, std::vector<std::string>&) const {
  // True with the list untouched means there are no generators, as opposed to a question that
  // failed.
  return true;
}

std::optional<int64_t> Dialect::ReadGenerator(CatalogSession&, const std::string&) const {
  // No value rather than 0, which a generator can really hold.
  return std::nullopt;
}

bool Dialect::SetGenerator(CatalogSession&, const std::string&, int64_t) const {
  return false;
}

const Dialect& NeutralDialect() {
  static const Dialect dialect;
  return dialect;
}

std::string Dialect::StringLiteral(std::string_view text) const {
  return SqlStringLiteral(text);
}

const Dialect& DialectFor(TServerKind kind) {
  // Kinds without a case of their own, skUnknown among them, get the neutral dialect, so callers
  // always receive a usable reference.
  switch (kind) {
    case skInterbase:
      return FirebirdDialect();
    case skOracle:
      return OracleDialect();
    case skMSSQL:
      return MssqlDialect();
    case skPostgreSQL:
      return PostgresDialect();
    case skMySQL:
      return MysqlDialect();
    case skSQLite:
      return SqliteDialect();
    default:
      return NeutralDialect();
  }
}

}  // namespace tarlic
