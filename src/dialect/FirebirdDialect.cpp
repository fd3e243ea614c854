// Firebird and Interbase: the RDB$ system tables, foreign keys switched off by dropping them
// (the server cannot disable one) and generators.
//
// Catalogue names go back into SQL through QuoteName, so that the server reads exactly the
// object the catalogue named ("gen_a", not GEN_A). A name a script writes is read as the
// server reads it unquoted where the database has that object (gen_a is GEN_A, as it always
// was), else as the object spelled exactly so; a name in double quotes (the form the list of
// all generators gives) exactly as it stands inside them.
//
// What is switched off is written to the run's recovery file first (RecoveryFile.h), as a
// block that isql-fb runs: the statement that gives it back, after the database's CONNECT.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/Dialect.h"
#include "dialect/RecoveryFile.h"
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

// A name the catalogue holds, as SQL text.
std::string Sql(std::string_view name) {
  return FirebirdDialect().QuoteName(name);
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the server would take `text` unquoted for an identifier (reserved words aside):
// it reads no letter beyond ASCII in one.
bool LooksLikeIdentifier(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  for (char c : text)
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
  return true;
}

// The catalogue names a script's name may stand for, the most likely first.
std::vector<std::string> Candidates(std::string_view written) {
  if (written.size() >= 2 && written.front() == '"' && written.back() == '"') {
    std::string name;
    for (size_t i = 1; i + 1 < written.size(); ++i) {
      name += written[i];
      if (written[i] == '"' && written[i + 1] == '"') ++i;
    }
    return {name};
  }
  if (!LooksLikeIdentifier(written)) return {std::string(written)};
  std::string folded = UpperCase(written);
  if (folded == written) return {folded};
  return {std::move(folded), std::string(written)};
}

// A name as a script wrote it and the catalogue name it stands for.
struct ScriptName {
  std::string written;
  std::string name;
  // SQL text: the script's own text where the server reads it as that name, so that a
  // statement with a plain name is what it always was.
  std::string Text() const {
    return ReadsUnquotedAs(FirebirdDialect().Names(), written, name) ? written : Sql(name);
  }
};

// Which of the candidates the catalogue holds, asking `column` of `table` (restricted by
// `condition`) only when there is a choice; the first candidate when it holds none.
ScriptName Resolve(CatalogSession& session, std::string_view written, const char* table,
                   const char* column, const char* condition) {
  const std::vector<std::string> candidates = Candidates(written);
  ScriptName result{std::string(written), candidates.front()};
  if (candidates.size() < 2) return result;
  std::string sql =
      std::string("select ") + column + " from " + table + " where " + column + " in (";
  for (size_t i = 0; i < candidates.size(); ++i)
    sql += (i ? ", " : "") + SqlStringLiteral(candidates[i]);
  sql += std::string(")") + condition;
  std::vector<std::string> found;
  {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (session.OpenQuery(sql, query))
      for (; !query->Eof(); query->Next()) found.push_back(Trimmed(query->Fields(0)));
  }
  for (const std::string& candidate : candidates) {
    for (const std::string& name : found) {
      if (name == candidate) {
        result.name = candidate;
        return result;
      }
    }
  }
  return result;
}

ScriptName ResolveGenerator(CatalogSession& session, std::string_view written) {
  return Resolve(session, written, "RDB$GENERATORS", "RDB$GENERATOR_NAME", "");
}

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
  return std::string(descending ? " USING DESC INDEX " : " USING INDEX ") + Sql(index);
}

// The command line that runs the recovery file's blocks.
constexpr const char* kIsqlRun = "isql-fb -user USER -password PASSWORD -i FILE";

// The database as the server names it: its own path of the file, which a CONNECT of
// isql-fb on the machine that holds the file opens (embedded, or through the local server
// on its default port). Empty where the server does not say (before Firebird 2.1).
struct Database {
  std::string path;
  bool throughServer = false;
};

Database DatabaseOf(CatalogSession& session) {
  Database db;
  try {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (session.OpenQuery("select rdb$get_context('SYSTEM', 'DB_NAME'), "
                          "rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL') from RDB$DATABASE",
                          query) &&
        !query->Eof()) {
      if (!query->Fields(0).IsNull()) db.path = Trimmed(query->Fields(0));
      db.throughServer = !query->Fields(1).IsNull();
    }
  } catch (const std::exception&) {
    // The block then asks the DBA to connect.
  }
  return db;
}

// A block of the recovery file for isql-fb: `statement` run on the database and committed.
// The statements hold no PSQL body, so the default terminator serves and no SET TERM is
// needed; the names are UTF-8, as the file is.
std::string RecoveryBlock(const Database& db, const std::string& what,
                          const std::string& statement) {
  std::string block = "-- Firebird: " + what + ".\n";
  if (db.throughServer)
    block +=
        "-- Reached through a server: run this on its machine, or write HOST/PORT: before the\n"
        "-- path when the server listens elsewhere or keeps the file open.\n";
  block += "SET NAMES UTF8;\n";
  if (db.path.empty())
    block += "-- CONNECT to the database first: the server did not name it.\n";
  else
    block += "CONNECT " + SqlStringLiteral(db.path) + ";\n";
  return block + statement + ";\nCOMMIT;\n";
}

std::string ConstraintKey(const std::string& database, const std::string& recreate) {
  return database + '\0' + "constraint" + '\0' + recreate;
}

// The key is dropped, and the statement that re-creates it kept as the entry's value and,
// before the drop, in the recovery file: on Firebird they hold the only copies of the key's
// definition, so neither may go before the key is back, nor stay when the drop was refused.
void DisableConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name) {
  const ScriptName key = Resolve(session, name, "RDB$RELATION_CONSTRAINTS", "RDB$CONSTRAINT_NAME",
                                 " and RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  const std::string sql = std::string(kForeignKeySql) +
                          " and (rcfrom.RDB$CONSTRAINT_NAME = " + SqlStringLiteral(key.name) +
                          ")\r\norder by isfrom.RDB$FIELD_POSITION";
  if (!session.OpenQuery(sql, query) || query->Eof()) RaiseConstraintNotFound(name);

  const std::string fromTable = Sql(Trimmed(query->FieldByName("FromTable")));
  const std::string toTable = Sql(Trimmed(query->FieldByName("ToTable")));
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
    fromFields += Sql(Trimmed(query->FieldByName("FromField")));
    toFields += Sql(Trimmed(query->FieldByName("ToField")));
  }
  query->Close();

  const std::string recreate = "ALTER TABLE " + fromTable + " ADD CONSTRAINT " + key.Text() +
                               " FOREIGN KEY (" + fromFields + ") REFERENCES " + toTable + "(" +
                               toFields + ")" + actions + index;
  const Database database = DatabaseOf(session);
  const std::string recoveryKey = ConstraintKey(database.path, recreate);
  off.Recovery.Keep(
      recoveryKey,
      RecoveryBlock(database, "foreign key " + key.Text() + " of table " + fromTable + ", dropped",
                    recreate),
      kIsqlRun);
  try {
    session.ExecSQL("ALTER TABLE " + fromTable + " DROP CONSTRAINT " + key.Text());
  } catch (...) {
    off.Recovery.Forget(recoveryKey);
    throw;
  }
  SetEntry(off.Constraints, name, recreate);
}

void EnableConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name) {
  auto entry = FindEntry(off.Constraints, name);
  if (entry == off.Constraints.end()) throw Error(messages::ConstraintNotSwitchedOff(name));
  const std::string recreate = entry->substr(entry->find('=') + 1);
  session.ExecSQL(recreate);
  off.Recovery.Forget(ConstraintKey(DatabaseOf(session).path, recreate));
  DeleteEntry(off.Constraints, name);
}

class Firebird final : public Dialect {
 public:
  TServerKind Kind() const override { return skInterbase; }

  std::vector<std::string> UserViews(CatalogSession& session) const override {
    return FirstColumnTexts(
        session,
        "select RDB$RELATION_NAME from RDB$RELATIONS where RDB$VIEW_BLR is not null and "
        "coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by RDB$RELATION_NAME");
  }
  // isql: SET TERM, q'' strings; a body's ";" stays inside it also without SET TERM.
  const SqlScriptRules& ScriptRules() const override {
    static const SqlScriptRules rules = [] {
      SqlScriptRules r;
      r.alternativeQuotes = true;
      r.changeTerminator = SqlScriptRules::TerminatorCommand::SetTerm;
      r.blockObjects = {"PROCEDURE", "TRIGGER", "FUNCTION", "PACKAGE"};
      r.blockStarts = {"EXECUTE BLOCK"};
      // What a connection of the program is already: dialect 3, DDL committed at once, the
      // run stopped at the first error; and what it shows is its own log.
      r.clientCommands = {"SET SQL DIALECT 3", "SET AUTODDL ON", "SET AUTODDL",
                          "SET BAIL ON",       "SET ECHO ON",    "SET ECHO OFF"};
      return r;
    }();
    return rules;
  }
  const NameRules& Names() const override {
    static const NameRules rules{NameRules::Fold::Upper, '"', '"', FirebirdReservedWords()};
    return rules;
  }
  // Compared here rather than by the server, whose UPPER does not fold every letter alike in
  // every character set; a database holds few enough relations to read them all.
  std::vector<CatalogTable> TablesNamedLike(CatalogSession& session, const std::string&,
                                            const std::string& table) const override {
    std::vector<CatalogTable> found;
    const std::string wanted = UpperCaseName(table);
    ForEachRow(session, "select RDB$RELATION_NAME from RDB$RELATIONS", [&](TDataSet& row) {
      const std::string name = Trimmed(row.Fields(0));
      if (UpperCaseName(name) == wanted) found.push_back({std::string(), name, name});
    });
    return found;
  }

  // The table as the catalogue spells it (a table found there), else as the server reads the
  // name unquoted.
  std::string UniqueKeyFields(CatalogSession& session, const std::string& table) const override {
    for (const std::string& name : {table, UpperCaseName(table)}) {
      TDataSet* rows = nullptr;
      std::string sql = kUniqueKeySql;
      sql.replace(sql.find("%s"), 2, EscapeSqlQuotes(name));
      if (!session.OpenQuery(sql, rows)) return {};
      const std::string keys = FirstKeyColumns(*rows);  // the tool query is left open
      if (!keys.empty() || name == UpperCaseName(table)) return keys;
    }
    return {};
  }

  void SwitchConstraint(CatalogSession& session, SlotSwitchedOff& off, const std::string& name,
                        bool enable) const override {
    if (enable)
      EnableConstraint(session, off, name);
    else
      DisableConstraint(session, off, name);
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

  // The trigger's way back is in the recovery file before it goes off, and leaves it once
  // the trigger is on again.
  void SwitchTrigger(CatalogSession& session, SlotSwitchedOff& off, const std::string& trigger,
                     const std::string& table, bool enable) const override {
    const Database database = DatabaseOf(session);
    const std::string key = database.path + '\0' + "trigger" + '\0' + trigger;
    const std::string on = FormatTriggerSQL(TriggerEnableSQL(), Sql(trigger), Sql(table));
    if (enable) {
      session.ExecSQL(on);
      off.Recovery.Forget(key);
      return;
    }
    off.Recovery.Keep(
        key,
        RecoveryBlock(database,
                      "trigger " + Sql(trigger) + " of table " + Sql(table) + ", made inactive",
                      on),
        kIsqlRun);
    try {
      session.ExecSQL(FormatTriggerSQL(TriggerDisableSQL(), Sql(trigger), Sql(table)));
    } catch (...) {
      off.Recovery.Forget(key);
      throw;
    }
  }

  bool ListGenerators(CatalogSession& session, std::vector<std::string>& list) const override {
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    // Firebird 3 gives user generators the flag 0 where older servers left it null; identity
    // columns' generators (flag 6) and the system's own stay out.
    if (!session.OpenQuery("select RDB$GENERATOR_NAME from RDB$GENERATORS WHERE "
                           "(RDB$SYSTEM_FLAG is Null or RDB$SYSTEM_FLAG = 0)",
                           query))
      return false;
    // Each as a script would name it, so that a generator that needs quotes is not taken for
    // its upper-case namesake on either side.
    for (; !query->Eof(); query->Next()) list.push_back(Sql(Trimmed(query->Fields(0))));
    query->Close();
    return true;
  }

  std::optional<int64_t> ReadGenerator(CatalogSession& session,
                                       const std::string& name) const override {
    const std::string text = ResolveGenerator(session, name).Text();
    TDataSet* query = nullptr;
    QueryCloser closer(query);
    if (!session.OpenQuery("select Gen_Id(" + text + ", 0) from RDB$DATABASE", query))
      return std::nullopt;
    return FirstInteger(*query);
  }

  bool SetGenerator(CatalogSession& session, const std::string& name,
                    int64_t value) const override {
    try {
      const std::string text = ResolveGenerator(session, name).Text();
      session.ExecSQL("SET GENERATOR " + text + " TO " + std::to_string(value));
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
