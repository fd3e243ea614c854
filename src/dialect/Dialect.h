// What differs from one database server to the next: its catalogue queries (unique keys,
// current schema, views, triggers, generators) and its statements for switching triggers
// and foreign keys off and on and for moving generators. One subclass per server kind, each
// in its own file; the slots ask the dialect of their connection instead of testing the
// server kind themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/AccessClass.h"
#include "dialect/NameRules.h"
#include "dialect/SqlScriptSplitter.h"
#include "dialect/SwitchedOff.h"
#include "dialect/TriggerCatalog.h"

namespace tarlic {

class TDataSet;

// The connection a dialect runs its statements on. OpenQuery hands out the connection's one
// tool query, open on `sql`; false when there is nothing to ask.
class CatalogSession {
 public:
  virtual ~CatalogSession() = default;
  virtual bool OpenQuery(const std::string& sql, TDataSet*& query) = 0;
  virtual int64_t ExecSQL(const std::string& sql) = 0;
};

// A table as the server's catalogue holds it.
struct CatalogTable {
  std::string schema;  // empty where the server has none
  std::string name;
  // The table named so that the dialect's own catalogue operations (its unique key, its
  // triggers) find exactly this one.
  std::string reference;
};

// The base class is the dialect of a server the program knows nothing of: every catalogue
// question has the neutral answer (no schema, no views, no key, no triggers, no generators)
// and switching a constraint is refused.
class Dialect {
 public:
  virtual ~Dialect() = default;

  virtual TServerKind Kind() const { return skUnknown; }

  // How the server reads names, and a name (as the catalogue holds it) as SQL text the
  // server reads as exactly that name.
  virtual const NameRules& Names() const;
  // How the DBA runs this server's blocks of the recovery file, as the file's head shows it.
  virtual const char* RecoveryClient() const { return "the server's command line client"; }
  // `text` as a string literal the server reads as exactly that text.
  virtual std::string StringLiteral(std::string_view text) const;
  // The column type of a signed 64-bit integer, for the tables the program creates itself.
  virtual const char* Int64Type() const { return "bigint"; }
  std::string QuoteName(std::string_view name) const { return tarlic::QuoteName(Names(), name); }
  // How the server's own command line client cuts a file of SQL into statements, and
  // whether one Execute may run several. By default ";" between statements, '' and "" quote.
  virtual const SqlScriptRules& ScriptRules() const;

  // The tables whose schema and name match `schema` and `table` (names as the catalogue
  // holds them, quotes taken off) in any letter case; an empty schema is the one a name
  // without a schema is looked for in. None where the server has no catalogue of tables.
  virtual std::vector<CatalogTable> TablesNamedLike(CatalogSession& session,
                                                    const std::string& schema,
                                                    const std::string& table) const;
  // The table a script names by `schema` and `table` (the schema as SchemaOfUnqualifiedName
  // gives it or as written, may be empty): the one spelt exactly so, else the one table that
  // matches in any letter case; none when no table matches. Several that match only in
  // another case raise an error naming them all.
  std::optional<CatalogTable> FindTable(CatalogSession& session, const std::string& schema,
                                        const std::string& table) const;

  // The schema a name without one belongs to; empty where the server has none.
  virtual std::string CurrentSchema(CatalogSession& session) const;
  // The current schema as a script's table name without a schema is completed with: as the
  // server spells it. Folding it would name another schema where the server tells them apart
  // by case; the statements quote it where the server would not read it so unquoted.
  virtual std::string SchemaOfUnqualifiedName(const std::string& currentSchema) const;
  // Whether `owner`.`view` (the current schema for an empty owner) is a view.
  virtual bool IsView(CatalogSession& session, const std::string& owner,
                      const std::string& view) const;
  // The names of the views in the schema a name without one belongs to, which a copy of the
  // database's tables names as not copied; none where the server has no catalogue of views.
  virtual std::vector<std::string> UserViews(CatalogSession& session) const;
  // The columns of the table's first unique key, joined by ","; empty when it has none.
  virtual std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const;

  // Switches the foreign key `name` off or on. `off` is what the run switched off through
  // this connection; its Constraints change only once the server has taken the statement.
  virtual void SwitchConstraint(CatalogSession& session, SlotSwitchedOff& off,
                                const std::string& name, bool enable) const;

  // The query listing the enabled triggers of `tableName` whose kind is in `kinds` (all of
  // them for an empty set); `owner` is used where triggers belong to a schema. Empty where
  // the server has no trigger catalogue.
  virtual std::string TriggerCatalogSQL(TTriggerKinds kinds, std::string_view tableName,
                                        std::string_view owner) const;
  // Fills `desc` from the current row of `row`, an open result of TriggerCatalogSQL. False
  // for a null row and where there is no trigger catalogue.
  virtual bool DecodeTriggerRow(TDataSet* row, TTriggerDesc& desc) const;
  // The statement templates that switch one trigger on or off (see FormatTriggerSQL); empty
  // where the server has no triggers.
  virtual std::string TriggerEnableSQL() const { return {}; }
  virtual std::string TriggerDisableSQL() const { return {}; }
  // Switches one trigger, as DecodeTriggerRow named it, on or off; raises the server's error.
  // What the dialect must keep to switch it on as it was goes into `off`. By default the
  // template above filled with the trigger and the table, which keeps nothing.
  virtual void SwitchTrigger(CatalogSession& session, SlotSwitchedOff& off,
                             const std::string& trigger, const std::string& table,
                             bool enable) const;

  // Adds the generators (sequences) of the database to `list`; false when nothing could be
  // asked.
  virtual bool ListGenerators(CatalogSession& session, std::vector<std::string>& list) const;
  // The generator's current value at its full width; none when it cannot be read.
  virtual std::optional<int64_t> ReadGenerator(CatalogSession& session,
                                               const std::string& name) const;
  // Sets the generator to `value`; false when it could not be done.
  virtual bool SetGenerator(CatalogSession& session, const std::string& name, int64_t value) const;
};

// The dialect of a server kind, the kind a driver's registry entry or its open connection
// names; the neutral one for a kind without its own. The one table of kinds to dialects.
const Dialect& DialectFor(TServerKind kind);

// The dialects themselves, for the selection above and for tests.
const Dialect& NeutralDialect();
const Dialect& FirebirdDialect();
const Dialect& OracleDialect();
const Dialect& MssqlDialect();
const Dialect& SqliteDialect();
const Dialect& PostgresDialect();
const Dialect& MysqlDialect();

}  // namespace tarlic
