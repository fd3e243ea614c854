// Maintenance around a move: switching foreign-key constraints and triggers off and on, and
// reading and setting generators (sequences), each in the statements of its server.
#include <algorithm>
#include <optional>

#include "access/zvDBAccess.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/uDBProcs.h"
#include "slots/CatalogText.h"
#include "slots/dmDB.h"
#include "util/Format.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Closes the tool query on every way out, so that no cursor keeps the catalogue or a table
// in use when the next statement is DDL.
class QueryCloser {
 public:
  explicit QueryCloser(TDataSet*& query) : query_(query) {}
  ~QueryCloser() {
    if (query_ == nullptr) return;
    try {
      query_->Close();
    } catch (...) {
      // Closing only gives up the cursor; a failure here must not hide the real one.
    }
  }
  QueryCloser(const QueryCloser&) = delete;
  QueryCloser& operator=(const QueryCloser&) = delete;

 private:
  TDataSet*& query_;
};

std::string Trimmed(const TField& field) {
  return std::string(TrimTrailingBlanks(field.AsString()));
}

// --- the name=value list of switched-off constraints ----------------------------------------

std::vector<std::string>::iterator FindEntry(std::vector<std::string>& list,
                                             std::string_view name) {
  return std::find_if(list.begin(), list.end(), [name](const std::string& entry) {
    return SameText(std::string_view(entry).substr(0, entry.find('=')), name);
  });
}

// Replaces the value of the entry of that name, or adds an entry.
void SetEntry(std::vector<std::string>& list, const std::string& name, const std::string& value) {
  auto it = FindEntry(list, name);
  if (it == list.end()) {
    list.push_back(name + "=" + value);
  } else {
    it->resize(it->find('='));
    *it += "=" + value;
  }
}

void DeleteEntry(std::vector<std::string>& list, std::string_view name) {
  auto it = FindEntry(list, name);
  if (it != list.end()) list.erase(it);
}

[[noreturn]] void RaiseNotFound(const std::string& name) {
  throw Error("Ограничение \"" + name + "\" не найдено в БД");
}

// --- constraints --------------------------------------------------------------------------
//
// The list of switched-off constraints changes only once the server has taken the statement:
// on Firebird an entry holds the only copy of a dropped key's definition, so it must not go
// before the key is back, nor stay when the drop was refused.

void SwitchOracleConstraint(TMoveUnit& unit, const std::string& name, bool enable) {
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  const std::string sql =
      "select TABLE_NAME from SYS.ALL_CONSTRAINTS where Owner = User and CONSTRAINT_NAME = " +
      SqlStringLiteral(UpperCase(name));
  if (!unit.OpenQuery(sql, query) || query->Eof()) RaiseNotFound(name);
  const std::string table = Trimmed(query->Fields(0));
  query->Close();

  const std::string statement = "ALTER TABLE " + UpperCase(table) + " MODIFY CONSTRAINT " +
                                UpperCase(name) + " " + (enable ? "enable" : "disable");
  unit.ExecSQL(statement);
  if (enable)
    DeleteEntry(unit.SwitchedConstraints, name);
  else
    SetEntry(unit.SwitchedConstraints, name, "1");
}

// The key's columns are paired by their position in the two indices, so a key over several
// columns gives one row per column pair in key order. The referential actions and a named
// index are read as well: re-creating the key without them would change the schema.
constexpr const char* kInterbaseForeignKeySql =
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

void DisableInterbaseConstraint(TMoveUnit& unit, const std::string& name) {
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  const std::string sql =
      std::string(kInterbaseForeignKeySql) +
      " and (rcfrom.RDB$CONSTRAINT_NAME = " + SqlStringLiteral(UpperCase(name)) +
      ")\r\norder by isfrom.RDB$FIELD_POSITION";
  if (!unit.OpenQuery(sql, query) || query->Eof()) RaiseNotFound(name);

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
  unit.ExecSQL("ALTER TABLE " + fromTable + " DROP CONSTRAINT " + name);
  SetEntry(unit.SwitchedConstraints, name, recreate);
}

void EnableInterbaseConstraint(TMoveUnit& unit, const std::string& name) {
  auto entry = FindEntry(unit.SwitchedConstraints, name);
  if (entry == unit.SwitchedConstraints.end())
    throw Error("Ограничение \"" + name + "\" не было отключено в этом сеансе");
  const std::string recreate = entry->substr(entry->find('=') + 1);
  unit.ExecSQL(recreate);
  DeleteEntry(unit.SwitchedConstraints, name);
}

// --- generators ---------------------------------------------------------------------------

// Oracle: the sequences of the current schema, then the rows of the generators table that
// emulates Interbase generators, where the schema has one. False when nothing could be
// asked.
bool ListOracleGenerators(TMoveUnit& unit, std::vector<std::string>& list) {
  const std::string owner = unit.GetCurrentSchema();
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!unit.OpenQuery("select SEQUENCE_NAME from SYS.ALL_SEQUENCES WHERE SEQUENCE_OWNER=" +
                          SqlStringLiteral(owner),
                      query))
    return false;
  for (; !query->Eof(); query->Next()) list.push_back(Trimmed(query->Fields(0)));
  query->Close();
  try {
    if (!unit.OpenQuery("select Name from Generators", query)) return true;
    for (; !query->Eof(); query->Next()) {
      std::string name = Trimmed(query->Fields(0));
      const bool known = std::any_of(list.begin(), list.end(),
                                     [&](const std::string& item) { return SameText(item, name); });
      if (!known) list.push_back(std::move(name));
    }
    query->Close();
  } catch (const std::exception&) {
    // The generators table is optional.
  }
  return true;
}

bool ListInterbaseGenerators(TMoveUnit& unit, std::vector<std::string>& list) {
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  // Firebird 3 gives user generators the flag 0 where older servers left it null; identity
  // columns' generators (flag 6) and the system's own stay out.
  if (!unit.OpenQuery("select RDB$GENERATOR_NAME from RDB$GENERATORS WHERE (RDB$SYSTEM_FLAG is "
                      "Null or RDB$SYSTEM_FLAG = 0)",
                      query))
    return false;
  for (; !query->Eof(); query->Next()) list.push_back(Trimmed(query->Fields(0)));
  query->Close();
  return true;
}

// The first column of the first row, when there is one and it is not null.
std::optional<int64_t> FirstInteger(TDataSet& query) {
  if (query.Eof() || query.Fields(0).IsNull()) return std::nullopt;
  return query.Fields(0).AsInteger();
}

// The generator's current value at its full width; none when it cannot be read. Reading an
// Oracle sequence draws its next value.
std::optional<int64_t> ReadGeneratorValue(TMoveUnit& unit, const std::string& name) {
  if (!unit.Connected()) return std::nullopt;
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  std::optional<int64_t> value;
  switch (unit.ServerKind()) {
    case skOracle:
      try {
        if (unit.OpenQuery("select " + name + ".NextVal from DUAL", query))
          value = FirstInteger(*query);
      } catch (const std::exception&) {
        // Not a sequence: perhaps a row of the generators table.
      }
      if (value) return value;
      try {
        if (unit.OpenQuery("select GEN_ID(" + SqlStringLiteral(name) + ", 0) from DUAL", query))
          value = FirstInteger(*query);
      } catch (const std::exception&) {
      }
      return value;
    case skInterbase:
      if (unit.OpenQuery("select Gen_Id(" + name + ", 0) from RDB$DATABASE", query))
        value = FirstInteger(*query);
      return value;
    default:
      return std::nullopt;
  }
}

// Moves an Oracle sequence to `value` by drawing once with a stretched increment: true when
// done, false when there is no such sequence, none when nothing could be asked. The
// sequence's own increment is put back on every way out: left stretched, every later draw
// would jump by the stretch.
std::optional<bool> SetOracleSequence(TMoveUnit& unit, const std::string& name, int64_t value) {
  std::string owner;
  std::string sequence;
  const auto dot = name.find('.');
  if (dot != std::string::npos) {
    owner = name.substr(0, dot);
    sequence = name.substr(dot + 1);
  } else {
    owner = unit.GetCurrentSchema();
    sequence = name;
  }
  TDataSet* query = nullptr;
  QueryCloser closer(query);
  if (!unit.OpenQuery("select INCREMENT_BY from SYS.ALL_SEQUENCES where SEQUENCE_OWNER=" +
                          SqlStringLiteral(owner) +
                          " and SEQUENCE_NAME=" + SqlStringLiteral(sequence),
                      query))
    return std::nullopt;
  const std::optional<int64_t> increment = FirstInteger(*query);
  query->Close();
  if (!increment) return false;

  const std::string nextVal = "select " + name + ".NextVal from Dual";
  unit.OpenQuery(nextVal, query);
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
  unit.ExecSQL("alter sequence " + name + " increment by " + std::to_string(stretch));
  try {
    unit.OpenQuery(nextVal, query);
    query->Close();
    unit.ExecSQL(restore);
  } catch (...) {
    try {
      unit.ExecSQL(restore);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  return true;
}

}  // namespace

void TMoveUnit::SwitchConstraint(const std::string& name, bool enable) {
  const TServerKind kind = ServerKind();
  switch (kind) {
    case skOracle:
      SwitchOracleConstraint(*this, name, enable);
      return;
    case skInterbase:
      if (enable)
        EnableInterbaseConstraint(*this, name);
      else
        DisableInterbaseConstraint(*this, name);
      return;
    default:
      throw Error(Format("Не известный тип БД %d", static_cast<int>(kind)));
  }
}

void TMoveUnit::SwitchTrigger(const std::string& trigger, const std::string& table, bool enable) {
  if (!Connected()) return;
  const TServerKind kind = ServerKind();
  ExecSQL(
      FormatTriggerSQL(enable ? TriggerEnableSQL(kind) : TriggerDisableSQL(kind), trigger, table));
}

void TMoveUnit::GetGenerators(std::vector<std::string>& list) {
  if (list.empty()) {
    bool listed = true;
    switch (ServerKind()) {
      case skOracle:
        listed = ListOracleGenerators(*this, list);
        break;
      case skInterbase:
        listed = ListInterbaseGenerators(*this, list);
        break;
      default:
        break;
    }
    if (!listed) return;
  }
  // The list carries values at their full width, so that one past 32 bits is not cut down
  // on its way to the destination.
  for (std::string& entry : list) {
    const std::optional<int64_t> value = ReadGeneratorValue(*this, entry);
    entry += '=';
    entry += std::to_string(value.value_or(-1));
  }
}

int64_t TMoveUnit::GetGeneratorValue(const std::string& name) {
  return ReadGeneratorValue(*this, name).value_or(-1);
}

bool TMoveUnit::SetGenerator(const std::string& name, int64_t value) {
  if (!Connected()) return false;
  switch (ServerKind()) {
    case skInterbase:
      try {
        ExecSQL("SET GENERATOR " + name + " TO " + std::to_string(value));
        return true;
      } catch (const std::exception&) {
        return false;
      }
    case skOracle:
      try {
        const std::optional<bool> done = SetOracleSequence(*this, name, value);
        if (!done) return false;
        if (*done) return true;
      } catch (const std::exception&) {
        // Not a sequence that could be moved: the generators table's procedure may know it.
      }
      try {
        ExecSQL("begin\n  SetGenerator('" + EscapeSqlQuotes(name) + "', " + std::to_string(value) +
                ");\nend;");
        return true;
      } catch (const std::exception&) {
        return false;
      }
    default:
      return false;
  }
}

}  // namespace tarlic
