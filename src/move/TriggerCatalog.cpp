#include "move/TriggerCatalog.h"

#include <array>

#include "dataset/DataSet.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Names go between single quotes; a quote inside a name is doubled so the text stays one
// literal.
std::string Quoted(std::string_view s) {
  std::string result;
  result.reserve(s.size() + 2);
  result += '\'';
  for (char c : s) {
    if (c == '\'') result += '\'';
    result += c;
  }
  result += '\'';
  return result;
}

void AppendTerm(std::string& filter, std::string_view term) {
  if (!filter.empty()) filter += " or ";
  filter += term;
}

// Event of a kind: 0 insert, 1 update, 2 delete.
constexpr std::array<std::string_view, 3> kOracleEvents = {"'%INSERT%'", "'%UPDATE%'",
                                                           "'%DELETE%'"};

std::string OracleCatalogSQL(TTriggerKinds kinds, std::string_view table, std::string_view owner) {
  std::string sql =
      "select OWNER || '.' || TABLE_NAME, OWNER || '.' || TRIGGER_NAME, TRIGGER_TYPE,   "
      "TRIGGERING_EVENT from SYS.ALL_TRIGGERS where TABLE_OWNER = " +
      Quoted(owner) + " and TABLE_NAME = " + Quoted(table) + " and STATUS = 'ENABLED'";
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
    term += kOracleEvents[event];
    term += ')';
    AppendTerm(filter, term);
  }
  if (!filter.empty()) sql += " and (" + filter + ")";
  return sql;
}

std::string InterbaseCatalogSQL(TTriggerKinds kinds, std::string_view table) {
  std::string sql =
      "select RDB$RELATION_NAME, RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE from RDB$TRIGGERS where "
      "RDB$RELATION_NAME = " +
      Quoted(table) + " and RDB$TRIGGER_INACTIVE <> 1";
  // The server's trigger type is the kind code plus one (1 before insert ... 6 after delete).
  std::string list;
  for (int kind = 0; kind < kTriggerKindCount; ++kind) {
    if (!kinds.Contains(kind)) continue;
    if (!list.empty()) list += ',';
    list += std::to_string(kind + 1);
  }
  if (!list.empty()) sql += " and RDB$TRIGGER_TYPE in (" + list + ")";
  return sql;
}

std::string MSSQLCatalogSQL(TTriggerKinds kinds, std::string_view table) {
  std::string sql =
      "select t.name, tr.name, te.type, tr.is_instead_of_trigger from sys.triggers tr, "
      "sys.trigger_events te, sys.tables t where (tr.object_id = te.object_id) and "
      "(tr.parent_id = t.object_id) and (tr.is_disabled = 0) and (Upper(t.name) = Upper(" +
      Quoted(table) + "))";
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
    AppendTerm(filter, "(" + term + ")");
  }
  if (!filter.empty()) sql += " and (" + filter + ")";
  return sql;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

uint8_t OracleKind(const TField& type, const TField& event) {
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

uint8_t MSSQLKind(const TField& type, const TField& insteadOf) {
  if (type.IsNull()) return kNoTriggerKind;
  const bool instead = !insteadOf.IsNull() && insteadOf.AsVariant().asBool();
  switch (type.AsInteger()) {
    case 1:
      return instead ? tkInsteadInsert : tkBeforeInsert;
    case 2:
      return instead ? tkInsteadUpdate : tkBeforeUpdate;
    case 3:
      return instead ? tkInsteadDelete : tkBeforeDelete;
    default:
      return kNoTriggerKind;
  }
}

uint8_t InterbaseKind(const TField& type) {
  if (type.IsNull()) return kNoTriggerKind;
  // Types above 9 (a trigger on several events) give a code no kind set holds; one that
  // does not fit a byte must not wrap round into a real kind.
  const int64_t code = type.AsInteger() - 1;
  if (code < 0 || code >= kNoTriggerKind) return kNoTriggerKind;
  return static_cast<uint8_t>(code);
}

}  // namespace

std::string TriggerCatalogSQL(TServerKind serverKind, TTriggerKinds kinds,
                              std::string_view tableName, std::string_view owner) {
  switch (serverKind) {
    case skOracle:
      return OracleCatalogSQL(kinds, tableName, owner);
    case skInterbase:
      return InterbaseCatalogSQL(kinds, tableName);
    case skMSSQL:
      return MSSQLCatalogSQL(kinds, tableName);
    default:
      return {};
  }
}

bool DecodeTriggerRow(TServerKind serverKind, TDataSet* row, TTriggerDesc& desc) {
  if (row == nullptr) return false;
  if (serverKind != skOracle && serverKind != skInterbase && serverKind != skMSSQL) return false;
  // Catalogue names of fixed length (Interbase) come padded with blanks.
  desc.TableName = std::string(Trim(row->Fields(0).AsString()));
  desc.TriggerName = std::string(Trim(row->Fields(1).AsString()));
  switch (serverKind) {
    case skOracle:
      desc.Kind = OracleKind(row->Fields(2), row->Fields(3));
      break;
    case skMSSQL:
      desc.Kind = MSSQLKind(row->Fields(2), row->Fields(3));
      break;
    default:
      desc.Kind = InterbaseKind(row->Fields(2));
      break;
  }
  return true;
}

std::string TriggerEnableSQL(TServerKind serverKind) {
  switch (serverKind) {
    case skInterbase:
      return "alter trigger %s active";
    case skOracle:
      return "alter trigger %s enable";
    case skMSSQL:
      return "ALTER TABLE %1:s ENABLE TRIGGER %0:s";
    default:
      return {};
  }
}

std::string TriggerDisableSQL(TServerKind serverKind) {
  switch (serverKind) {
    case skInterbase:
      return "alter trigger %s inactive";
    case skOracle:
      return "alter trigger %s disable";
    case skMSSQL:
      return "ALTER TABLE %1:s DISABLE TRIGGER %0:s";
    default:
      return {};
  }
}

std::string FormatTriggerSQL(std::string_view format, std::string_view trigger,
                             std::string_view table) {
  // The templates use the indexed form "%1:s" besides "%s": an indexed item sets the
  // argument that a following "%s" takes, as in the format texts these templates come from.
  const std::array<std::string_view, 2> args = {trigger, table};
  std::string result;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      result += c;
      ++i;
      continue;
    }
    if (format[i + 1] == '%') {
      result += '%';
      i += 2;
      continue;
    }
    size_t j = i + 1;
    size_t index = next;
    if (j + 1 < format.size() && format[j] >= '0' && format[j] <= '9' && format[j + 1] == ':') {
      index = static_cast<size_t>(format[j] - '0');
      j += 2;
    }
    if (j < format.size() && (format[j] == 's' || format[j] == 'S') && index < args.size()) {
      result += args[index];
      next = index + 1;
      i = j + 1;
    } else {
      result += c;  // not an item these templates use: kept as written
      ++i;
    }
  }
  return result;
}

}  // namespace tarlic
