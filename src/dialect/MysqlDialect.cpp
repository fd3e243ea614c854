// MySQL and MariaDB: information_schema, with the current database as the schema. Names
// written in a script are looked up as MyNames.h says and go back into SQL back-quoted.
//
// The server cannot switch a trigger or a foreign key off: both are dropped and created again
// from their definition in the catalogue. The definition is kept in the run's record of what
// it switched off and, before the drop, in the run's recovery file (RecoveryFile.h), so that a
// run ending at any moment between the two leaves it behind. A trigger comes back with its definer,
// body, sql_mode, character set and collation, and at its place among the triggers of its table,
// timing and event.
//
// Generators are MariaDB sequences and the AUTO_INCREMENT counters of tables: a table's name
// names its counter (both live in one namespace, so a name is never both).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/MyNames.h"
#include "dialect/RecoveryFile.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

using my::Literal;

// A name as SQL text that the server reads as exactly that name: as it stands when plain,
// else back-quoted.
std::string Ident(std::string_view name) {
  return MysqlDialect().QuoteName(name);
}

using Row = std::vector<std::optional<std::string>>;

// Every row of a catalogue query, its values as text (none for NULL).
std::vector<Row> ReadRows(CatalogSession& session, const std::string& sql) {
  std::vector<Row> rows;
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!session.OpenQuery(sql, query)) return rows;
  for (; !query->Eof(); query->Next()) {
    Row row;
    for (int i = 0; i < query->FieldCount(); ++i) {
      const TField& field = query->Fields(i);
      row.push_back(field.IsNull() ? std::nullopt : std::optional<std::string>(field.AsString()));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Text(const std::optional<std::string>& value) {
  return value.value_or(std::string());
}

std::string OwnerAndName(std::string_view owner, std::string_view name) {
  return owner.empty() ? std::string(name) : std::string(owner) + "." + std::string(name);
}

// A table-like object as the catalogue keeps it.
struct Relation {
  std::string schema;
  std::string name;
  std::string Quoted() const { return Ident(schema) + "." + Ident(name); }
};

std::optional<Relation> FindRelation(CatalogSession& session, std::string_view name,
                                     std::string_view types) {
  const std::string sql = my::RelationSql(name, types);
  if (sql.empty()) return std::nullopt;
  const std::vector<Row> rows = ReadRows(session, sql);
  if (rows.empty()) return std::nullopt;
  return Relation{Text(rows[0][0]), Text(rows[0][1])};
}

// The condition that a catalogue column holds exactly `value` (the columns compare without
// regard to case by themselves).
std::string Exactly(std::string_view column, std::string_view value) {
  return "cast(" + std::string(column) + " as binary) = cast(" + Literal(value) + " as binary)";
}

// Which server, for keeping what was dropped apart from what another server dropped.
std::string ServerIdentity(CatalogSession& session) {
  const std::vector<Row> rows =
      ReadRows(session, "select concat(@@hostname, ':', @@port, ':', ifnull(@@socket, ''))");
  return rows.empty() ? std::string() : Text(rows[0][0]);
}

// A name the catalogue gives for a character set or collation, safe to write as a word.
bool IsPlainWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x7f) return false;
  return true;
}

// ---- Triggers ----

struct SavedTrigger final : KeptTrigger {
  Relation table;
  std::string name;
  std::string timing;  // BEFORE, AFTER
  std::string event;   // INSERT, UPDATE, DELETE
  std::string body;
  std::string definer;
  std::string sqlMode;
  std::string charset;
  std::string collation;
  // The triggers of the table with the same timing and event, in the order they fire.
  std::vector<std::string> order;
  // The catalogue's row of the trigger, to tell whether one found in place is this one.
  std::string signature;
  std::string recoveryKey;
};

std::string QuotedDefiner(const std::string& definer) {
  const auto at = definer.rfind('@');
  if (at == std::string::npos) return Ident(definer);  // a role
  return Ident(definer.substr(0, at)) + "@" + Ident(definer.substr(at + 1));
}

// The text read through a utf8mb4 connection is sent back as it came; a trigger whose
// statement (its body, and the names of the trigger, its table and its definer) holds
// characters beyond ASCII while it was written in another character set is therefore
// created as utf8mb4.
void SessionCharset(const SavedTrigger& t, const std::string& create, std::string& charset,
                    std::string& collation) {
  const bool utf8 = StartsWithText(t.charset, "utf8");
  if (IsPlainWord(t.charset) && IsPlainWord(t.collation) && (utf8 || IsAscii(create))) {
    charset = t.charset;
    collation = t.collation;
  } else {
    charset = "utf8mb4";
    collation = "utf8mb4_general_ci";
  }
}

std::string CreateStatement(const SavedTrigger& t, const std::string& orderClause) {
  return "CREATE DEFINER=" + QuotedDefiner(t.definer) + " TRIGGER " + Ident(t.table.schema) + "." +
         Ident(t.name) + " " + t.timing + " " + t.event + " ON " + t.table.Quoted() +
         " FOR EACH ROW " + orderClause + t.body;
}

constexpr const char* kTriggerColumns =
    "TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT, DEFINER, SQL_MODE, "
    "CHARACTER_SET_CLIENT, COLLATION_CONNECTION";

std::string TriggerWhere(const Relation& table, std::string_view trigger) {
  return Exactly("TRIGGER_SCHEMA", table.schema) + " and " +
         Exactly("EVENT_OBJECT_SCHEMA", table.schema) + " and " +
         Exactly("EVENT_OBJECT_TABLE", table.name) + " and " + Exactly("TRIGGER_NAME", trigger);
}

// The trigger as the catalogue describes it now; none when it is not there.
std::optional<SavedTrigger> ReadTrigger(CatalogSession& session, const Relation& table,
                                        const std::string& trigger) {
  const std::vector<Row> rows = ReadRows(session, std::string("select ") + kTriggerColumns +
                                                      " from information_schema.TRIGGERS where " +
                                                      TriggerWhere(table, trigger));
  if (rows.empty()) return std::nullopt;
  const Row& r = rows[0];
  SavedTrigger t;
  t.table = table;
  t.name = Text(r[0]);
  t.timing = Text(r[1]);
  t.event = Text(r[2]);
  t.body = Text(r[3]);
  t.definer = Text(r[4]);
  t.sqlMode = Text(r[5]);
  t.charset = Text(r[6]);
  t.collation = Text(r[7]);
  for (const auto& value : r) t.signature += Text(value) + '\0';
  return t;
}

// The triggers of the table that fire at the same timing and event, in firing order.
std::vector<std::string> FiringOrder(CatalogSession& session, const SavedTrigger& t) {
  std::vector<std::string> names;
  for (const Row& r :
       ReadRows(session,
                "select TRIGGER_NAME from information_schema.TRIGGERS "
                "where " +
                    Exactly("EVENT_OBJECT_SCHEMA", t.table.schema) + " and " +
                    Exactly("EVENT_OBJECT_TABLE", t.table.name) +
                    " and ACTION_TIMING = " + Literal(t.timing) +
                    " and EVENT_MANIPULATION = " + Literal(t.event) + " order by ACTION_ORDER"))
    names.push_back(Text(r[0]));
  return names;
}

// FOLLOWS the nearest trigger that fired before it and is there now, else PRECEDES the
// nearest one that fired after it: the triggers present keep their old relative order
// whatever order the switched-off ones come back in.
std::string OrderClause(CatalogSession& session, const SavedTrigger& t) {
  const std::vector<std::string> now = FiringOrder(session, t);
  auto present = [&](const std::string& name) {
    for (const std::string& n : now)
      if (n == name) return true;
    return false;
  };
  size_t self = 0;
  while (self < t.order.size() && t.order[self] != t.name) ++self;
  if (self == t.order.size()) return {};
  for (size_t i = self; i-- > 0;)
    if (present(t.order[i])) return "FOLLOWS " + Ident(t.order[i]) + " ";
  for (size_t i = self + 1; i < t.order.size(); ++i)
    if (present(t.order[i])) return "PRECEDES " + Ident(t.order[i]) + " ";
  return {};
}

std::string Delimiter(const std::string& statement) {
  for (const char* candidate : {";;", "$$", "//", "%%", "##"})
    if (statement.find(candidate) == std::string::npos) return candidate;
  return "\x01\x01";
}

// `text` as comment lines for the command line client: a line break inside a name or a
// body starts another comment line, never a line of SQL.
std::string CommentLines(const std::string& text, const char* prefix = "-- ") {
  std::string out;
  for (const std::string& line : SplitLines(text)) out += prefix + line + "\n";
  return out;
}

// The recovery file's block for a trigger: the statement with the session settings it was
// created under, for the mariadb/mysql command line client.
std::string RecoveryBlock(const SavedTrigger& t, const std::string& original) {
  const std::string create = CreateStatement(t, "");
  std::string charset;
  std::string collation;
  SessionCharset(t, create, charset, collation);
  const std::string delimiter = Delimiter(create);
  std::string order;
  for (const std::string& name : t.order) order += (order.empty() ? "" : ", ") + Ident(name);
  std::string block = CommentLines("Trigger " + Ident(t.table.schema) + "." + Ident(t.name) +
                                   " of table " + t.table.Quoted() + ".");
  if (!original.empty())
    block += "-- SHOW CREATE TRIGGER gave:\n" + CommentLines(original, "--   ");
  block += CommentLines("The " + t.timing + " " + t.event +
                        " triggers of the table fired in this order: " + order) +
           "-- (add FOLLOWS or PRECEDES to keep it).\n";
  // The client leaves comments out of what it sends unless told to keep them.
  for (const char* marker : {"--", "#", "/*"}) {
    if (t.body.find(marker) == std::string::npos) continue;
    block += "-- Its body holds comments: run this file with mariadb --comments to keep them.\n";
    break;
  }
  block +=
      "SET @tarlic_sql_mode = @@session.sql_mode, @tarlic_cs = @@session.character_set_client, "
      "@tarlic_coll = @@session.collation_connection;\n";
  block += "SET SESSION sql_mode = " + Literal(t.sqlMode) + ", character_set_client = " + charset +
           ", collation_connection = " + collation + ";\n";
  block += "DELIMITER " + delimiter + "\n" + create + delimiter + "\nDELIMITER ;\n";
  block +=
      "SET SESSION sql_mode = @tarlic_sql_mode, character_set_client = @tarlic_cs, "
      "collation_connection = @tarlic_coll;\n";
  return block;
}

// Runs `create` under the trigger's own sql_mode, character set and collation, and puts the
// session's own back afterwards, also when the statement fails.
void CreateTrigger(CatalogSession& session, const SavedTrigger& t, const std::string& create) {
  const std::vector<Row> before = ReadRows(
      session,
      "select @@session.sql_mode, @@session.character_set_client, @@session.collation_connection");
  if (before.empty()) throw Error("Cannot read the session settings to create trigger " + t.name);
  std::string charset;
  std::string collation;
  SessionCharset(t, create, charset, collation);
  const std::string restore = "SET SESSION sql_mode = " + Literal(Text(before[0][0])) +
                              ", character_set_client = " + Text(before[0][1]) +
                              ", collation_connection = " + Text(before[0][2]);
  session.ExecSQL("SET SESSION sql_mode = " + Literal(t.sqlMode) +
                  ", character_set_client = " + charset + ", collation_connection = " + collation);
  try {
    session.ExecSQL(create);
  } catch (...) {
    try {
      session.ExecSQL(restore);
    } catch (...) {
    }
    throw;
  }
  session.ExecSQL(restore);
}

// ---- Foreign keys ----

struct ForeignKey {
  Relation table;
  std::string name;
  std::string recreate;
};

bool IsRule(const std::string& rule) {
  for (const char* known : {"RESTRICT", "CASCADE", "SET NULL", "NO ACTION", "SET DEFAULT"})
    if (rule == known) return true;
  return false;
}

// The foreign key that `name` ("constraint", "schema.constraint" or
// "schema.table.constraint") names, and the statement that creates it again as the
// catalogue describes it: its columns and the referenced ones in key order, the referenced
// table with its schema, its rules.
ForeignKey FindForeignKey(CatalogSession& session, const std::string& name) {
  const std::vector<std::string> parts = my::SplitName(name);
  if (parts.size() > 3 || parts.back().empty()) RaiseConstraintNotFound(name);
  std::string where = "lower(CONSTRAINT_NAME) = lower(" + Literal(parts.back()) + ")";
  std::string order;
  if (parts.size() >= 2) {
    where += " and lower(CONSTRAINT_SCHEMA) = lower(" + Literal(parts[0]) + ")";
    order += "(" + Exactly("CONSTRAINT_SCHEMA", parts[0]) + ") desc, ";
  } else {
    where += " and CONSTRAINT_SCHEMA = database()";
  }
  if (parts.size() == 3) {
    where += " and lower(TABLE_NAME) = lower(" + Literal(parts[1]) + ")";
    order += "(" + Exactly("TABLE_NAME", parts[1]) + ") desc, ";
  }
  order += "(" + Exactly("CONSTRAINT_NAME", parts.back()) + ") desc";
  const std::vector<Row> keys = ReadRows(
      session,
      "select CONSTRAINT_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, UPDATE_RULE, DELETE_RULE from "
      "information_schema.REFERENTIAL_CONSTRAINTS where " +
          where + " order by " + order +
          ", cast(CONSTRAINT_SCHEMA as binary), cast(TABLE_NAME as binary), "
          "cast(CONSTRAINT_NAME as binary) limit 1");
  if (keys.empty()) RaiseConstraintNotFound(name);
  ForeignKey key;
  key.table = {Text(keys[0][0]), Text(keys[0][1])};
  key.name = Text(keys[0][2]);
  const std::string updateRule = Text(keys[0][3]);
  const std::string deleteRule = Text(keys[0][4]);

  const std::vector<Row> columns = ReadRows(
      session,
      "select COLUMN_NAME, REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME "
      "from information_schema.KEY_COLUMN_USAGE where " +
          Exactly("CONSTRAINT_SCHEMA", key.table.schema) + " and " +
          Exactly("TABLE_NAME", key.table.name) + " and " + Exactly("CONSTRAINT_NAME", key.name) +
          " and REFERENCED_TABLE_NAME is not null order by ORDINAL_POSITION");
  if (columns.empty() || !IsRule(updateRule) || !IsRule(deleteRule))
    throw Error("The definition of foreign key " + key.name + " cannot be read from the catalogue");
  std::string from;
  std::string to;
  for (const Row& c : columns) {
    from += (from.empty() ? "" : ", ") + Ident(Text(c[0]));
    to += (to.empty() ? "" : ", ") + Ident(Text(c[3]));
  }
  const Relation target{Text(columns[0][1]), Text(columns[0][2])};
  key.recreate = "ALTER TABLE " + key.table.Quoted() + " ADD CONSTRAINT " + Ident(key.name) +
                 " FOREIGN KEY (" + from + ") REFERENCES " + target.Quoted() + " (" + to +
                 ") ON DELETE " + deleteRule + " ON UPDATE " + updateRule;
  return key;
}

// ---- Generators ----

// What a generator name names: a sequence, or a table whose AUTO_INCREMENT counter it is.
struct Generator {
  Relation relation;
  bool sequence = false;
};

std::optional<Generator> FindGenerator(CatalogSession& session, const std::string& name) {
  if (std::optional<Relation> sequence = FindRelation(session, name, "'SEQUENCE'"))
    return Generator{*sequence, true};
  if (std::optional<Relation> table = FindRelation(session, name, my::kTableTypes))
    return Generator{*table, false};
  return std::nullopt;
}

struct SequenceState {
  int64_t next = 0;  // the next value not yet cached by any session
  int64_t increment = 1;
  int64_t min = 0;
  int64_t max = 0;
};

std::optional<SequenceState> ReadSequence(CatalogSession& session, const Relation& sequence) {
  const std::vector<Row> rows = ReadRows(
      session, "select next_not_cached_value, increment, minimum_value, maximum_value from " +
                   sequence.Quoted());
  if (rows.empty()) return std::nullopt;
  SequenceState state;
  const std::optional<int64_t> values[] = {
      ParseInt64(Text(rows[0][0])), ParseInt64(Text(rows[0][1])), ParseInt64(Text(rows[0][2])),
      ParseInt64(Text(rows[0][3]))};
  for (const auto& v : values)
    if (!v) return std::nullopt;
  state.next = *values[0];
  state.increment = *values[1];
  state.min = *values[2];
  state.max = *values[3];
  return state;
}

// The table's next AUTO_INCREMENT value; none for a table without such a column.
std::optional<int64_t> NextAutoIncrement(CatalogSession& session, const Relation& table) {
  try {
    // MySQL 8 answers from a statistics cache unless told not to; MariaDB has no such
    // setting.
    session.ExecSQL("SET SESSION information_schema_stats_expiry = 0");
  } catch (...) {
  }
  const std::vector<Row> rows =
      ReadRows(session, "select t.AUTO_INCREMENT from information_schema.TABLES t where " +
                            Exactly("t.TABLE_SCHEMA", table.schema) + " and " +
                            Exactly("t.TABLE_NAME", table.name) +
                            " and exists (select 1 from information_schema.COLUMNS c where "
                            "c.TABLE_SCHEMA = t.TABLE_SCHEMA and c.TABLE_NAME = t.TABLE_NAME and "
                            "c.EXTRA like '%auto_increment%')");
  if (rows.empty() || !rows[0][0]) return std::nullopt;
  return ParseInt64(Text(rows[0][0]));
}

// The highest value in the table's AUTO_INCREMENT column; none for an empty table.
std::optional<int64_t> HighestCounted(CatalogSession& session, const Relation& table) {
  const std::vector<Row> columns = ReadRows(
      session, "select COLUMN_NAME from information_schema.COLUMNS where " +
                   Exactly("TABLE_SCHEMA", table.schema) + " and " +
                   Exactly("TABLE_NAME", table.name) + " and EXTRA like '%auto_increment%'");
  if (columns.empty()) return std::nullopt;
  const std::vector<Row> rows =
      ReadRows(session, "select max(" + Ident(Text(columns[0][0])) + ") from " + table.Quoted());
  if (rows.empty() || !rows[0][0]) return std::nullopt;
  return ParseInt64(Text(rows[0][0]));
}

class Mysql final : public Dialect {
 public:
  // Backslashes escape inside MySQL's string literals unless the sql_mode says otherwise.
  std::string StringLiteral(std::string_view text) const override { return Literal(text); }
  TServerKind Kind() const override { return skMySQL; }
  // mysql: DELIMITER, backslash escapes, # and "-- " comments, /*! */ text the server runs;
  // compound bodies keep their ";" also without DELIMITER. The server's multi-statement
  // texts make several statements in one Execute a thing the user expects to work.
  const SqlScriptRules& ScriptRules() const override {
    static const SqlScriptRules rules = [] {
      SqlScriptRules r;
      r.backslashEscapes = true;
      r.backQuotes = true;
      r.hashComments = true;
      r.dashCommentNeedsBlank = true;
      r.executableComments = true;
      r.changeTerminator = SqlScriptRules::TerminatorCommand::Delimiter;
      r.blockObjects = {"PROCEDURE", "FUNCTION", "TRIGGER", "EVENT"};
      r.blockStarts = {"BEGIN NOT ATOMIC"};
      r.severalPerExecute = true;
      return r;
    }();
    return rules;
  }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::None, '`', '`', MysqlReservedWords()};
    return rules;
  }
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string& schema,
                                            const std::string& table) const override {
    const std::string inSchema = schema.empty()
                                     ? "TABLE_SCHEMA = database()"
                                     : "lower(TABLE_SCHEMA) = lower(" + Literal(schema) + ")";
    std::vector<CatalogTable> found;
    for (const Row& r :
         ReadRows(session,
                  "select TABLE_SCHEMA, TABLE_NAME from information_schema.TABLES where "
                  "TABLE_TYPE in (" +
                      std::string(my::kTableTypes) + ",'VIEW') and lower(TABLE_NAME) = lower(" +
                      Literal(table) + ") and " + inSchema +
                      " order by cast(TABLE_SCHEMA as binary), cast(TABLE_NAME as binary)")) {
      const Relation relation{Text(r[0]), Text(r[1])};
      found.push_back({relation.schema, relation.name, relation.Quoted()});
    }
    return found;
  }

  // Back-quoted: the mover writes schema.table into its statements as it stands, and a
  // database name may hold any character or be a reserved word.
  std::string CurrentSchema(CatalogSession& session) const override {
    const std::vector<Row> rows = ReadRows(session, "select database()");
    if (rows.empty() || !rows[0][0]) return {};
    return my::QuoteIdent(*rows[0][0]);
  }

  // MySQL tells database names apart by case on most systems: its name stays as it is.
  std::string SchemaOfUnqualifiedName(const std::string& currentSchema) const override {
    return currentSchema;
  }

  bool IsView(CatalogSession& session, const std::string& owner,
              const std::string& view) const override {
    return FindRelation(session, OwnerAndName(owner, view), "'VIEW'").has_value();
  }

  std::vector<std::string> UserViews(CatalogSession& session) const override {
    return FirstColumnTexts(
        session,
        "select TABLE_NAME from information_schema.VIEWS where TABLE_SCHEMA = database() "
        "order by TABLE_NAME");
  }

  // The primary key, else the unique index with the lowest name, columns in key order. An
  // index over an expression (MySQL 8) has no column to match rows by.
  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    const std::optional<Relation> relation = FindRelation(session, table, my::kTableTypes);
    if (!relation) return {};
    const std::vector<Row> rows = ReadRows(
        session,
        "select s.INDEX_NAME, s.COLUMN_NAME from information_schema.STATISTICS s where " +
            Exactly("s.TABLE_SCHEMA", relation->schema) + " and " +
            Exactly("s.TABLE_NAME", relation->name) +
            " and s.NON_UNIQUE = 0 and not exists (select 1 from information_schema.STATISTICS e "
            "where e.TABLE_SCHEMA = s.TABLE_SCHEMA and e.TABLE_NAME = s.TABLE_NAME and "
            "e.INDEX_NAME = s.INDEX_NAME and e.COLUMN_NAME is null) order by s.INDEX_NAME = "
            "'PRIMARY' desc, cast(s.INDEX_NAME as binary), s.SEQ_IN_INDEX");
    std::string result;
    for (const Row& r : rows) {
      if (Text(r[0]) != Text(rows[0][0])) break;
      if (!result.empty()) result += ',';
      result += Text(r[1]);
    }
    return result;
  }

  void SwitchConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name,
                        bool enable) const override {
    std::vector<std::string>& switched = off.Constraints;
    if (!enable) {
      const ForeignKey key = FindForeignKey(session, name);
      const std::string recoveryKey = ServerIdentity(session) + '\0' + key.recreate;
      RecoveryFile& file = off.Recovery;
      file.Keep(recoveryKey, CommentLines("Foreign key " + Ident(key.name) + " of table " +
                                          key.table.Quoted() + ".") +
                                 key.recreate + ";\n");
      try {
        session.ExecSQL("ALTER TABLE " + key.table.Quoted() + " DROP FOREIGN KEY " +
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
    // A key just like it in place already (created again by hand) is not created twice.
    bool inPlace = false;
    try {
      inPlace = FindForeignKey(session, name).recreate == recreate;
    } catch (const std::exception&) {
      // Not there: the usual case.
    }
    if (!inPlace) session.ExecSQL(recreate);
    off.Recovery.Forget(ServerIdentity(session) + '\0' + recreate);
    DeleteEntry(switched, name);
  }

  // The first column is the table as the trigger operators name it, so that Activate finds
  // again what Unactivate recorded. MySQL has no instead-of triggers: those kinds list none.
  std::string TriggerCatalogSQL(TTriggerKinds kinds, std::string_view table,
                                std::string_view owner) const override {
    const std::string name = OwnerAndName(owner, table);
    const std::string relation = my::RelationSql(name, my::kTableTypes);
    if (relation.empty()) return "select null, null, null from dual where false";
    const std::string kind =
        "(case t.EVENT_MANIPULATION when 'INSERT' then 0 when 'UPDATE' then 2 when 'DELETE' "
        "then 4 else 250 end + case t.ACTION_TIMING when 'AFTER' then 1 else 0 end)";
    std::string sql = "select " + Literal(name) + ", t.TRIGGER_NAME, " + kind +
                      " from information_schema.TRIGGERS t join (" + relation +
                      ") r on cast(t.EVENT_OBJECT_SCHEMA as binary) = cast(r.TABLE_SCHEMA as "
                      "binary) and cast(t.EVENT_OBJECT_TABLE as binary) = cast(r.TABLE_NAME as "
                      "binary)";
    if (!kinds.Empty()) {
      std::string list;
      for (int code = 0; code < 6; ++code)
        if (kinds.Contains(code)) list += (list.empty() ? "" : ",") + std::to_string(code);
      sql += list.empty() ? " where false" : " where " + kind + " in (" + list + ")";
    }
    return sql + " order by t.ACTION_TIMING, t.EVENT_MANIPULATION, t.ACTION_ORDER";
  }

  bool DecodeTriggerRow(TDataSet* row, TTriggerDesc& desc) const override {
    if (row == nullptr) return false;
    desc.TableName = row->Fields(0).AsString();
    desc.TriggerName = row->Fields(1).AsString();
    desc.Kind = kNoTriggerKind;
    const TField& kind = row->Fields(2);
    if (!kind.IsNull() && kind.AsInteger() >= 0 && kind.AsInteger() < 6)
      desc.Kind = static_cast<uint8_t>(kind.AsInteger());
    return true;
  }

  void SwitchTrigger(CatalogSession& session, SlotSwitchedOff& off, const std::string& trigger,
                     const std::string& table, bool enable) const override {
    const std::optional<Relation> relation = FindRelation(session, table, my::kTableTypes);
    if (!relation) throw Error("Table " + table + " of trigger " + trigger + " not found");
    const std::string key =
        ServerIdentity(session) + '\0' + relation->schema + '\0' + relation->name + '\0' + trigger;
    auto& kept = off.KeptTriggers;
    if (!enable) {
      std::optional<SavedTrigger> found = ReadTrigger(session, *relation, trigger);
      if (!found) throw Error("Trigger " + trigger + " of table " + table + " not found");
      found->order = FiringOrder(session, *found);
      found->recoveryKey = key;
      std::string original;
      try {
        const std::vector<Row> rows = ReadRows(
            session, "SHOW CREATE TRIGGER " + Ident(relation->schema) + "." + Ident(trigger));
        if (!rows.empty() && rows[0].size() > 2) original = Text(rows[0][2]);
      } catch (const std::exception&) {
        // The block below holds the statement in full; this is only for the reader.
      }
      RecoveryFile& file = off.Recovery;
      file.Keep(key, RecoveryBlock(*found, original));
      try {
        session.ExecSQL("DROP TRIGGER " + Ident(relation->schema) + "." + Ident(trigger));
      } catch (...) {
        file.Forget(key);
        throw;
      }
      kept[key] = std::make_unique<SavedTrigger>(std::move(*found));
      return;
    }

    const auto it = kept.find(key);
    const SavedTrigger* saved =
        it == kept.end() ? nullptr : dynamic_cast<const SavedTrigger*>(it->second.get());
    const std::optional<SavedTrigger> present = ReadTrigger(session, *relation, trigger);
    if (!saved) {
      if (present) return;  // it was never dropped by this run: it is on
      throw Error("Trigger " + trigger + " of table " + table +
                  " is missing and this run does not hold its definition");
    }
    if (present) {
      // Someone created it again meanwhile: one just like it is what was asked for; another
      // one is not replaced.
      if (present->signature != saved->signature)
        throw Error("Trigger " + trigger + " of table " + table +
                    " exists with another definition than the one switched off");
    } else {
      CreateTrigger(session, *saved, CreateStatement(*saved, OrderClause(session, *saved)));
    }
    off.Recovery.Forget(key);
    kept.erase(it);
  }

  // The sequences of the current database, then its tables with an AUTO_INCREMENT column,
  // each by name (quoted where a script must quote it).
  bool ListGenerators(CatalogSession& session, std::vector<std::string>& list) const override {
    TDataSet* probe = nullptr;
    {
      QueryCloser closer(probe);
      if (!session.OpenQuery("select 1", probe)) return false;
    }
    for (const Row& r :
         ReadRows(session,
                  "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = "
                  "database() and TABLE_TYPE = 'SEQUENCE' order by cast(TABLE_NAME as binary)"))
      list.push_back(my::ScriptName(Text(r[0])));
    for (const Row& r : ReadRows(
             session,
             "select distinct t.TABLE_NAME from information_schema.TABLES t join "
             "information_schema.COLUMNS c on c.TABLE_SCHEMA = t.TABLE_SCHEMA and c.TABLE_NAME = "
             "t.TABLE_NAME where t.TABLE_SCHEMA = database() and t.TABLE_TYPE in (" +
                 std::string(my::kTableTypes) +
                 ") and c.EXTRA like '%auto_increment%' order by cast(t.TABLE_NAME as binary)"))
      list.push_back(my::ScriptName(Text(r[0])));
    return true;
  }

  // A sequence: the last value that may have been handed out (values that sessions hold in
  // their cache count as handed out), so that a destination set to it never hands out one
  // the source may have. A table: the value before its next AUTO_INCREMENT value.
  std::optional<int64_t> ReadGenerator(CatalogSession& session,
                                       const std::string& name) const override {
    const std::optional<Generator> generator = FindGenerator(session, name);
    if (!generator) return std::nullopt;
    if (!generator->sequence) {
      const std::optional<int64_t> next = NextAutoIncrement(session, generator->relation);
      if (!next || *next <= 0) return std::nullopt;
      return *next - 1;
    }
    const std::optional<SequenceState> state = ReadSequence(session, generator->relation);
    if (!state) return std::nullopt;
    int64_t last = 0;
    if (__builtin_sub_overflow(state->next, state->increment, &last)) return std::nullopt;
    return last;
  }

  // Afterwards the next value drawn is `value` plus the increment (1 for AUTO_INCREMENT). A
  // counter is not set at or below a value its table holds: the server would keep it above
  // them anyway, and the generator is reported as not set.
  bool SetGenerator(CatalogSession& session, const std::string& name,
                    int64_t value) const override {
    try {
      const std::optional<Generator> generator = FindGenerator(session, name);
      if (!generator) return false;
      int64_t next = 0;
      if (!generator->sequence) {
        if (__builtin_add_overflow(value, 1, &next) || next < 1) return false;
        if (!NextAutoIncrement(session, generator->relation)) return false;
        const std::optional<int64_t> highest = HighestCounted(session, generator->relation);
        if (highest && *highest >= next) return false;
        session.ExecSQL("ALTER TABLE " + generator->relation.Quoted() +
                        " AUTO_INCREMENT = " + std::to_string(next));
        return NextAutoIncrement(session, generator->relation) == next;
      }
      const std::optional<SequenceState> state = ReadSequence(session, generator->relation);
      if (!state) return false;
      if (__builtin_add_overflow(value, state->increment, &next) || next < state->min ||
          next > state->max)
        return false;
      session.ExecSQL("ALTER SEQUENCE " + generator->relation.Quoted() + " RESTART WITH " +
                      std::to_string(next));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

}  // namespace

const Dialect& MysqlDialect() {
  static const Mysql dialect;
  return dialect;
}

}  // namespace tarlic
