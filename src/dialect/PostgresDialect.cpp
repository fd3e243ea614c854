// PostgreSQL: the pg_catalog tables. Names written in a script are looked up as PgNames.h
// says; the catalogue's names go back into SQL through QuoteName (plain names as they are,
// others quoted) and into string constants as constants. Triggers are switched through
// their table, foreign keys by dropping them and re-creating them from the server's own text
// of their definition, sequences with setval.
//
// Before a trigger is switched off, the statement that switches it on again in the mode it
// fired in (always, replica or origin) goes into the run's recovery file (RecoveryFile.h);
// before a foreign key is dropped, the statement that re-creates it. A run that ends at any
// moment before it restores them (a kill, a lost server, RestoreTriggers off) leaves a file
// that psql runs as it is.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/PgNames.h"
#include "dialect/RecoveryFile.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// How the DBA runs the recovery file's PostgreSQL blocks: each connects to its own database.
constexpr const char* kPsqlRun = "psql -h HOST -p PORT -U USER -d postgres -f FILE";

using pg::Literal;

// A name exactly as the catalogue keeps it, as SQL text the server reads as that name.
std::string Ident(std::string_view name) {
  return PostgresDialect().QuoteName(name);
}

// The table's name as the catalogue keeps it, with its schema, and its oid.
struct Relation {
  std::string schema;
  std::string name;
  std::string oid;
  std::string Quoted() const { return Ident(schema) + "." + Ident(name); }
};

constexpr const char* kTableKinds = "'r','p'";
// Triggers are also found on views (instead-of) and foreign tables.
constexpr const char* kTriggerTableKinds = "'r','p','v','f'";

std::string OwnerAndName(std::string_view owner, std::string_view name) {
  return owner.empty() ? std::string(name) : std::string(owner) + "." + std::string(name);
}

std::optional<Relation> FindRelation(CatalogSession& session, const std::string& name,
                                     std::string_view relkinds) {
  const std::string oidSql = pg::RelationOidSql(name, relkinds);
  if (oidSql.empty()) return std::nullopt;
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!session.OpenQuery(
          "select n.nspname, c.relname, c.oid::pg_catalog.text from pg_catalog.pg_class c join "
          "pg_catalog.pg_namespace n on n.oid = c.relnamespace where c.oid = (" +
              oidSql + ")",
          query) ||
      query->Eof())
    return std::nullopt;
  return Relation{query->Fields(0).AsString(), query->Fields(1).AsString(),
                  query->Fields(2).AsString()};
}

// The bits of pg_trigger.tgtype.
constexpr int kTypeBefore = 2;
constexpr int kTypeInsert = 4;
constexpr int kTypeDelete = 8;
constexpr int kTypeUpdate = 16;
constexpr int kTypeInstead = 64;

// The condition that the trigger in `t` is of kind `kind`: its timing, and its events
// including the kind's event (a trigger on insert or update is of the insert kinds and of the
// update kinds of its timing).
std::string KindCondition(int kind) {
  int event = 0;
  std::string timing;
  if (kind >= tkInsteadInsert) {
    event = kind - tkInsteadInsert;
    timing = "(t.tgtype::pg_catalog.int4 & " + std::to_string(kTypeInstead) + ") <> 0";
  } else {
    event = kind / 2;
    const int mask = kTypeBefore | kTypeInstead;
    timing = "(t.tgtype::pg_catalog.int4 & " + std::to_string(mask) +
             ") = " + std::to_string(kind % 2 == 0 ? kTypeBefore : 0);
  }
  constexpr int kEventBits[3] = {kTypeInsert, kTypeUpdate, kTypeDelete};
  return "(" + timing + " and (t.tgtype::pg_catalog.int4 & " + std::to_string(kEventBits[event]) +
         ") <> 0)";
}

// Switching a trigger on gives it back the mode it had: one that fired always (or only for
// replication) must not come back as an ordinary trigger. The run keeps the mode of each
// such trigger it switched off, by database, table oid and trigger name.
struct KeptMode final : KeptTrigger {
  explicit KeptMode(char m) : mode(m) {}
  char mode;
};

std::string TriggerStatement(const Relation& table, const std::string& trigger, bool enable,
                             char mode) {
  std::string action = "DISABLE TRIGGER ";
  if (enable) {
    action = mode == 'A'   ? "ENABLE ALWAYS TRIGGER "
             : mode == 'R' ? "ENABLE REPLICA TRIGGER "
                           : "ENABLE TRIGGER ";
  }
  return "ALTER TABLE " + table.Quoted() + " " + action + Ident(trigger);
}

// The server a statement went to, as the recovery file names it: its database, and the
// address and port with the database, which also tell its entries apart from those of
// another server's or database's objects of the same names.
struct Server {
  std::string database;
  std::string identity;
};

// The select-list columns that give the Server of the session.
constexpr const char* kServerColumns =
    "pg_catalog.current_database(), coalesce(pg_catalog.host("
    "pg_catalog.inet_server_addr()), 'local') || ':' || pg_catalog.current_setting('port')";

Server ServerOf(TDataSet& row, int first) {
  const std::string database = row.Fields(first).AsString();
  return {database, row.Fields(first + 1).AsString() + "/" + database};
}

Server ThisServer(CatalogSession& session) {
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!session.OpenQuery(std::string("select ") + kServerColumns, query) || query->Eof()) return {};
  return ServerOf(*query, 0);
}

// Text as one argument of a psql meta-command: in single quotes, which psql reads with
// backslash escapes and doubled quotes.
std::string PsqlArgument(std::string_view text) {
  std::string out(1, '\'');
  for (char c : text) {
    if (c == '\'' || c == '\\') out += c;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + '\'';
}

// A block of the recovery file: what it restores, as comment lines (a name may hold a line
// break), then the statement on the database it belongs to, so that `psql -f` runs each
// block where it belongs whichever database it was started on.
std::string RecoveryBlock(const Server& server, const std::string& what,
                          const std::string& statement) {
  std::string block;
  for (const std::string& line : SplitLines("PostgreSQL " + server.identity + ": " + what + "."))
    block += "-- " + line + "\n";
  return block + "\\connect " + PsqlArgument(server.database) + "\n" + statement + ";\n";
}

// The foreign key that `name` ("constraint", "schema.constraint" or
// "schema.table.constraint") names: its table, its name as the catalogue keeps it and the
// statement that re-creates it.
struct ForeignKey {
  Relation table;
  std::string name;
  std::string recreate;
  Server server;
};

ForeignKey FindForeignKey(CatalogSession& session, const std::string& name) {
  const std::vector<pg::NamePart> parts = pg::SplitName(name);
  if (parts.size() > 3 || parts.back().written.empty()) RaiseConstraintNotFound(name);
  std::string where = "k.contype = 'f' and k.conparentid = 0";
  std::string order;
  // The rank of a row is the list of its match keys; rows of the same rank are equally good
  // matches, and the key to drop must not be chosen among them by chance.
  std::string rank;
  auto addPart = [&](const char* column, const pg::NamePart& part) {
    where += " and " + pg::MatchCondition(column, part);
    order += pg::MatchOrder(column, part) + ", ";
    rank += std::string(rank.empty() ? "" : " || ") + "(" + column + " = " + Literal(part.read) +
            ")::pg_catalog.text || (" + column + " = " + Literal(part.written) +
            ")::pg_catalog.text";
  };
  if (parts.size() >= 2) {
    addPart("n.nspname", parts[0]);
  } else {
    where += " and n.nspname = pg_catalog.current_schema()";
  }
  if (parts.size() == 3) addPart("c.relname", parts[1]);
  addPart("k.conname", parts.back());

  // The server's text of the key names the referenced table as the search path sees it;
  // the re-created key must name the same table whatever the search path is by then.
  const std::string sql =
      "select n.nspname, c.relname, c.oid::pg_catalog.text, k.conname, "
      "pg_catalog.pg_get_constraintdef(k.oid), k.confrelid::pg_catalog.regclass::pg_catalog.text, "
      "rn.nspname, rc.relname, " +
      std::string(kServerColumns) + ", " + rank +
      " from pg_catalog.pg_constraint k join pg_catalog.pg_class c on c.oid = k.conrelid join "
      "pg_catalog.pg_namespace n on n.oid = c.relnamespace join pg_catalog.pg_class rc on "
      "rc.oid = k.confrelid join pg_catalog.pg_namespace rn on rn.oid = rc.relnamespace where " +
      where + " order by " + order + "n.nspname collate \"C\", c.relname collate \"C\"";

  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!session.OpenQuery(sql, query) || query->Eof()) RaiseConstraintNotFound(name);
  ForeignKey key;
  key.table = {query->Fields(0).AsString(), query->Fields(1).AsString(),
               query->Fields(2).AsString()};
  key.name = query->Fields(3).AsString();
  std::string definition = query->Fields(4).AsString();
  const std::string shownTarget = " REFERENCES " + query->Fields(5).AsString() + "(";
  const std::string fullTarget = " REFERENCES " + Ident(query->Fields(6).AsString()) + "." +
                                 Ident(query->Fields(7).AsString()) + "(";
  key.server = ServerOf(*query, 8);
  constexpr int kRank = 10;
  const std::string firstRank = query->Fields(kRank).AsString();
  query->Next();
  if (!query->Eof() && query->Fields(kRank).AsString() == firstRank) {
    std::string tables = key.table.schema + "." + key.table.name;
    for (; !query->Eof() && query->Fields(kRank).AsString() == firstRank; query->Next())
      tables += ", " + query->Fields(0).AsString() + "." + query->Fields(1).AsString();
    throw Error("Constraint \"" + name + "\" names foreign keys of several tables (" + tables +
                "): write it as schema.table.constraint");
  }
  const auto at = definition.find(shownTarget);
  if (at != std::string::npos) definition.replace(at, shownTarget.size(), fullTarget);
  key.recreate =
      "ALTER TABLE " + key.table.Quoted() + " ADD CONSTRAINT " + Ident(key.name) + " " + definition;
  return key;
}

// The sequence, its increment and bounds.
struct Sequence {
  Relation relation;
  int64_t increment = 1;
  int64_t min = 0;
  int64_t max = 0;
};

std::optional<Sequence> FindSequence(CatalogSession& session, const std::string& name) {
  const std::optional<Relation> relation = FindRelation(session, name, "'S'");
  if (!relation) return std::nullopt;
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!session.OpenQuery("select seqincrement, seqmin, seqmax from pg_catalog.pg_sequence where "
                         "seqrelid = " +
                             relation->oid,
                         query) ||
      query->Eof())
    return std::nullopt;
  return Sequence{*relation, query->Fields(0).AsInteger(), query->Fields(1).AsInteger(),
                  query->Fields(2).AsInteger()};
}

class Postgres final : public Dialect {
 public:
  TServerKind Kind() const override { return skPostgreSQL; }
  // psql: dollar quoting, E'' strings, nested comments, ";" inside parentheses, and the
  // BEGIN ATOMIC bodies of functions and procedures. One call takes one statement: the
  // extended protocol refuses several.
  const SqlScriptRules& ScriptRules() const override {
    static const SqlScriptRules rules = [] {
      SqlScriptRules r;
      r.escapeStrings = true;
      r.dollarQuotes = true;
      r.nestedComments = true;
      r.parentheses = true;
      r.blockObjects = {"FUNCTION", "PROCEDURE"};
      return r;
    }();
    return rules;
  }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::Lower, '"', '"', PostgresReservedWords()};
    return rules;
  }
  // Tables, views and foreign tables: whatever a move can write into.
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string& schema,
                                            const std::string& table) const override {
    std::vector<CatalogTable> found;
    const std::string inSchema = schema.empty() ? "n.nspname = pg_catalog.current_schema()"
                                                : pg::MatchCondition("n.nspname", {schema, schema});
    ForEachRow(
        session,
        "select n.nspname, c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace "
        "n on n.oid = c.relnamespace where c.relkind in ('r','p','v','f') and " +
            pg::MatchCondition("c.relname", {table, table}) + " and " + inSchema +
            " order by n.nspname collate \"C\", c.relname collate \"C\"",
        [&](TDataSet& row) {
          const Relation r{row.Fields(0).AsString(), row.Fields(1).AsString(), {}};
          found.push_back({r.schema, r.name, r.Quoted()});
        });
    return found;
  }

  // Quoted where it needs it, so that the catalogue statements that take a script's name
  // apart (and fold what is unquoted) read the current schema as the server spells it.
  std::string SchemaOfUnqualifiedName(const std::string& currentSchema) const override {
    return QuoteName(currentSchema);
  }

  std::string CurrentSchema(CatalogSession& session) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select pg_catalog.current_schema()", query)) return {};
    if (query->Eof() || query->Fields(0).IsNull()) return {};
    return query->Fields(0).AsString();
  }

  bool IsView(CatalogSession& session, const std::string& owner,
              const std::string& view) const override {
    return FindRelation(session, OwnerAndName(owner, view), "'v'").has_value();
  }

  std::vector<std::string> UserViews(CatalogSession& session) const override {
    return FirstColumnTexts(
        session,
        "select c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
        "c.relnamespace where c.relkind in ('v', 'm') and n.nspname = "
        "pg_catalog.current_schema() order by c.relname collate \"C\"");
  }

  // The primary key, else the unique index with the lowest name, columns in key order.
  // Partial indexes and indexes on expressions do not make whole rows unique, and the
  // included columns of an index are no part of its key.
  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    const std::string oidSql = pg::RelationOidSql(table, kTableKinds);
    if (oidSql.empty()) return {};
    TDataSet* rows = nullptr;
    QueryCloser closer(rows);
    if (!session.OpenQuery(
            "select x.indexrelid::pg_catalog.text, a.attname from pg_catalog.pg_index x join "
            "pg_catalog.pg_class ic on ic.oid = x.indexrelid cross join lateral "
            "pg_catalog.unnest(x.indkey::pg_catalog.int2[]) with ordinality as k(attnum, pos) "
            "join pg_catalog.pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.attnum "
            "where x.indrelid = (" +
                oidSql +
                ") and x.indisunique and x.indisvalid and x.indislive and x.indpred is null and "
                "x.indexprs is null and k.pos <= x.indnkeyatts order by x.indisprimary desc, "
                "ic.relname collate \"C\", k.pos",
            rows))
      return {};
    std::string first;
    std::string result;
    for (; !rows->Eof(); rows->Next()) {
      const std::string index = rows->Fields(0).AsString();
      if (first.empty()) first = index;
      if (index != first) break;
      if (!result.empty()) result += ',';
      result += rows->Fields(1).AsString();
    }
    return result;
  }

  void SwitchConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name,
                        bool enable) const override {
    std::vector<std::string>& switched = off.Constraints;
    if (!enable) {
      // The statement re-creating the key is on the disk before the key goes; the run's entry
      // is made once the key is gone, and not when the drop was refused.
      const ForeignKey key = FindForeignKey(session, name);
      const std::string recoveryKey = key.server.identity + '\0' + key.recreate;
      RecoveryFile& file = off.Recovery;
      file.Keep(recoveryKey,
                RecoveryBlock(key.server,
                              "Foreign key " + Ident(key.name) + " of table " + key.table.Quoted(),
                              key.recreate),
                kPsqlRun);
      try {
        session.ExecSQL("ALTER TABLE " + key.table.Quoted() + " DROP CONSTRAINT " +
                        Ident(key.name));
      } catch (...) {
        file.Forget(recoveryKey);
        throw;
      }
      SetEntry(switched, name, key.recreate);
      return;
    }
    auto entry = FindEntry(switched, name);
    if (entry == switched.end()) throw Error(messages::ConstraintNotSwitchedOff(name));
    const std::string recreate = entry->substr(entry->find('=') + 1);
    // A rolled-back transaction takes the drop back with it: the key is in place already,
    // and adding it again would fail on a key that is as it should be.
    bool inPlace = false;
    try {
      inPlace = FindForeignKey(session, name).recreate == recreate;
    } catch (const std::exception&) {
      // Not there (the usual case) or not to be told apart: it is re-created.
    }
    if (!inPlace) session.ExecSQL(recreate);
    off.Recovery.Forget(ThisServer(session).identity + '\0' + recreate);
    DeleteEntry(switched, name);
  }

  // The first column is the table as the trigger operators name it (schema.table as they
  // resolved it), so that Activate finds again what Unactivate recorded; the kind is the
  // first of the asked kinds that the trigger is of.
  std::string TriggerCatalogSQL(TTriggerKinds kinds, std::string_view table,
                                std::string_view owner) const override {
    const std::string name = OwnerAndName(owner, table);
    const std::string oidSql = pg::RelationOidSql(name, kTriggerTableKinds);
    if (oidSql.empty()) return "select null, null, null where false";
    std::string kindCase = "case";
    std::string filter;
    for (int kind = 0; kind < kTriggerKindCount; ++kind) {
      if (!kinds.Empty() && !kinds.Contains(kind)) continue;
      kindCase += " when " + KindCondition(kind) + " then " + std::to_string(kind);
      if (!kinds.Empty()) AppendOrTerm(filter, KindCondition(kind));
    }
    kindCase += " else " + std::to_string(kNoTriggerKind) + " end";
    // Enabled means: fires in this session, whose replication role decides for the triggers
    // that fire only in one role.
    std::string sql = "select " + Literal(name) + ", t.tgname, " + kindCase +
                      " from pg_catalog.pg_trigger t where t.tgrelid = (" + oidSql +
                      ") and not t.tgisinternal and (t.tgenabled = 'A' or t.tgenabled = case when "
                      "pg_catalog.current_setting('session_replication_role') = 'replica' then "
                      "'R' else 'O' end)";
    if (!filter.empty()) sql += " and (" + filter + ")";
    return sql + " order by t.tgname collate \"C\"";
  }

  bool DecodeTriggerRow(TDataSet* row, TTriggerDesc& desc) const override {
    if (row == nullptr) return false;
    // Names as they are: blanks may belong to a quoted name.
    desc.TableName = row->Fields(0).AsString();
    desc.TriggerName = row->Fields(1).AsString();
    desc.Kind = kNoTriggerKind;
    const TField& kind = row->Fields(2);
    if (!kind.IsNull() && kind.AsInteger() >= 0 && kind.AsInteger() < kNoTriggerKind)
      desc.Kind = static_cast<uint8_t>(kind.AsInteger());
    return true;
  }

  void SwitchTrigger(CatalogSession& session, SlotSwitchedOff& off, const std::string& trigger,
                     const std::string& table, bool enable) const override {
    const std::optional<Relation> relation = FindRelation(session, table, kTriggerTableKinds);
    if (!relation) throw Error("Table " + table + " of trigger " + trigger + " not found");
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select t.tgenabled::pg_catalog.text, " + std::string(kServerColumns) +
                               " from pg_catalog.pg_trigger t where not t.tgisinternal and "
                               "t.tgrelid = " +
                               relation->oid + " and t.tgname = " + Literal(trigger),
                           query) ||
        query->Eof())
      throw Error("Trigger " + trigger + " of table " + table + " not found");
    const std::string mode = query->Fields(0).AsString();
    const Server server = ServerOf(*query, 1);
    const std::string key = server.identity + '\0' + relation->oid + '\0' + trigger;
    query->Close();

    auto& kept = off.KeptTriggers;
    RecoveryFile& file = off.Recovery;
    if (!enable) {
      // The statement giving the trigger back its mode is on the disk before it goes off.
      const char keptMode = mode == "A" || mode == "R" ? mode[0] : 'O';
      const char* fired = keptMode == 'A'   ? "always"
                          : keptMode == 'R' ? "only for replication"
                                            : "as an ordinary trigger";
      file.Keep(key,
                RecoveryBlock(server,
                              "Trigger " + Ident(trigger) + " of table " + relation->Quoted() +
                                  ", switched off; it fired " + fired,
                              TriggerStatement(*relation, trigger, true, keptMode)),
                kPsqlRun);
      try {
        session.ExecSQL(TriggerStatement(*relation, trigger, false, 'O'));
      } catch (...) {
        file.Forget(key);
        throw;
      }
      if (keptMode != 'O') kept[key] = std::make_unique<KeptMode>(keptMode);
      return;
    }
    const auto it = kept.find(key);
    const auto* keptMode =
        it == kept.end() ? nullptr : dynamic_cast<const KeptMode*>(it->second.get());
    session.ExecSQL(TriggerStatement(*relation, trigger, true, keptMode ? keptMode->mode : 'O'));
    if (keptMode) kept.erase(it);
    file.Forget(key);
  }

  // The sequences of the current schema, named so that the server reads each name back as
  // it is (quoted where it must be).
  bool ListGenerators(CatalogSession& session, std::vector<std::string>& list) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery(
            "select c.relname from pg_catalog.pg_class c join "
            "pg_catalog.pg_namespace n on n.oid = c.relnamespace where c.relkind = 'S' and "
            "n.nspname = pg_catalog.current_schema() order by c.relname collate \"C\"",
            query))
      return false;
    for (; !query->Eof(); query->Next()) list.push_back(Ident(query->Fields(0).AsString()));
    return true;
  }

  // The value last handed out; for a sequence that has handed out none yet, the value before
  // its first one, so that setting another sequence to it makes both hand out the same next
  // value.
  std::optional<int64_t> ReadGenerator(CatalogSession& session,
                                       const std::string& name) const override {
    const std::optional<Sequence> sequence = FindSequence(session, name);
    if (!sequence) return std::nullopt;
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select last_value, is_called from " + sequence->relation.Quoted(),
                           query) ||
        query->Eof() || query->Fields(0).IsNull())
      return std::nullopt;
    const int64_t last = query->Fields(0).AsInteger();
    if (query->Fields(1).AsVariant().asBool()) return last;
    int64_t before = 0;
    if (__builtin_sub_overflow(last, sequence->increment, &before)) return std::nullopt;
    return before;
  }

  // Afterwards the next value drawn is `value` plus the increment. A value outside the
  // sequence's bounds (0 for a sequence starting at 1) is reached by naming that next value
  // instead.
  bool SetGenerator(CatalogSession& session, const std::string& name,
                    int64_t value) const override {
    try {
      const std::optional<Sequence> sequence = FindSequence(session, name);
      if (!sequence) return false;
      std::string call;
      int64_t next = 0;
      if (value >= sequence->min && value <= sequence->max) {
        call = std::to_string(value) + ", true";
      } else if (!__builtin_add_overflow(value, sequence->increment, &next) &&
                 next >= sequence->min && next <= sequence->max) {
        call = std::to_string(next) + ", false";
      } else {
        return false;
      }
      TDataSet* query = nullptr;
      QueryCloser closer(query);
      session.OpenQuery("select pg_catalog.setval(" + sequence->relation.oid +
                            "::pg_catalog.oid::pg_catalog.regclass, " + call + ")",
                        query);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

}  // namespace

const Dialect& PostgresDialect() {
  static const Postgres dialect;
  return dialect;
}

}  // namespace tarlic
