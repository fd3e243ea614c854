#include "drivers/postgres/PostgresSetUpdate.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "dataset/Errors.h"
#include "drivers/postgres/PostgresHandles.h"
#include "drivers/postgres/PostgresStatement.h"
#include "drivers/postgres/PostgresTypes.h"
#include "drivers/postgres/PostgresWait.h"
#include "drivers/postgres/PostgresWire.h"

namespace tarlic::driver::postgres {
namespace {

// The statement as the mover writes it: the table, and each column as written and as the
// catalogue spells it.
struct Shape {
  std::string_view table;
  std::vector<std::string_view> sets, keys;
  std::vector<std::string> setNames, keyNames;
  // For each set column, the key column it names too (the key set to its own value), or -1.
  std::vector<int> keyOf;
  std::vector<std::string> plainSetNames;  // of the set columns that are no key
};

bool Eat(std::string_view& s, std::string_view literal) {
  if (s.substr(0, literal.size()) != literal) return false;
  s.remove_prefix(literal.size());
  return true;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A plain name, or a quoted one without quotes inside.
bool ReadName(std::string_view& s, std::string_view& written, std::string& catalog) {
  if (s.empty()) return false;
  size_t n = 0;
  if (s[0] == '"') {
    const size_t end = s.find('"', 1);
    if (end == std::string_view::npos || end == 1) return false;
    n = end + 1;
    if (n < s.size() && s[n] == '"') return false;
    catalog.assign(s.substr(1, end - 1));
  } else {
    if (!IsLetter(s[0])) return false;
    while (n < s.size() && (IsLetter(s[n]) || IsDigit(s[n]) || s[n] == '$')) ++n;
    catalog.clear();
    for (char c : s.substr(0, n)) catalog += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  written = s.substr(0, n);
  s.remove_prefix(n);
  return true;
}

// "update T set\r\nA = ?,\r\nB = ?\r\nwhere (K1 = ?) and (K2 = ?)", nothing else.
bool ReadShape(std::string_view s, Shape& shape) {
  if (!Eat(s, "update ")) return false;
  const size_t set = s.find(" set\r\n");
  if (set == std::string_view::npos || set == 0) return false;
  shape.table = s.substr(0, set);
  for (char c : shape.table)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') return false;
  s.remove_prefix(set + 6);
  std::string_view written;
  std::string catalog;
  do {
    if (!ReadName(s, written, catalog) || !Eat(s, " = ?")) return false;
    shape.sets.push_back(written);
    shape.setNames.push_back(catalog);
  } while (Eat(s, ",\r\n"));
  if (!Eat(s, "\r\nwhere ")) return false;
  do {
    if (!Eat(s, "(") || !ReadName(s, written, catalog) || !Eat(s, " = ?)")) return false;
    shape.keys.push_back(written);
    shape.keyNames.push_back(catalog);
  } while (Eat(s, " and "));
  if (!s.empty()) return false;
  for (const auto* names : {&shape.setNames, &shape.keyNames})
    for (size_t a = 0; a < names->size(); ++a)
      for (size_t b = 0; b < a; ++b)
        if ((*names)[a] == (*names)[b]) return false;
  for (const std::string& name : shape.setNames) {
    int key = -1;
    for (size_t k = 0; k < shape.keyNames.size(); ++k)
      if (shape.keyNames[k] == name) key = static_cast<int>(k);
    shape.keyOf.push_back(key);
    if (key < 0) shape.plainSetNames.push_back(name);
  }
  return true;
}

// The array type of the element types the arrays carry; 0 for any other type.
Oid ArrayOf(Oid type) {
  switch (type) {
    case oid::kBool:
      return 1000;
    case oid::kBytea:
      return 1001;
    case oid::kChar:
      return 1002;
    case oid::kName:
      return 1003;
    case oid::kInt8:
      return 1016;
    case oid::kInt2:
      return 1005;
    case oid::kInt4:
      return 1007;
    case oid::kText:
      return 1009;
    case oid::kJson:
      return 199;
    case oid::kFloat4:
      return 1021;
    case oid::kFloat8:
      return 1022;
    case oid::kBpchar:
      return 1014;
    case oid::kVarchar:
      return 1015;
    case oid::kDate:
      return 1182;
    case oid::kTime:
      return 1183;
    case oid::kTimestamp:
      return 1115;
    case oid::kTimestamptz:
      return 1185;
    case oid::kNumeric:
      return 1231;
    case oid::kUuid:
      return 2951;
    case oid::kJsonb:
      return 3807;
    default:
      return 0;
  }
}

// The text of a text[] holding `names`.
std::string TextArray(const std::vector<std::string>& names) {
  std::string out = "{";
  for (const std::string& name : names) {
    if (out.size() > 1) out += ',';
    out += '"';
    for (char c : name) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

// Whether the table lets one statement stand for the rows one by one (see the header).
bool FitsTable(PostgresStatement& st, const Shape& shape) {
  static constexpr const char* kSql =
      "select c.relkind = 'r' and not c.relhasrules and not c.relrowsecurity"
      " and not c.relhassubclass"
      " and not exists (select 1 from pg_catalog.pg_trigger g where g.tgrelid = c.oid"
      " and (g.tgtype & 16) <> 0"
      " and g.tgfoid <> '\"RI_FKey_check_upd\"'::pg_catalog.regproc)"
      " and not exists (select 1 from pg_catalog.pg_index i where i.indrelid = c.oid"
      " and (i.indisunique or i.indisexclusion) and (i.indexprs is not null"
      " or i.indpred is not null or exists (select 1 from pg_catalog.pg_attribute a"
      " where a.attrelid = c.oid and a.attnum = any(i.indkey)"
      " and a.attname::text = any($2::text[]))))"
      " and not exists (select 1 from pg_catalog.pg_attribute a"
      " join pg_catalog.pg_collation o on o.oid = a.attcollation where a.attrelid = c.oid"
      " and a.attname::text = any($3::text[]) and not o.collisdeterministic)"
      " and (select count(*) from pg_catalog.pg_attribute a where a.attrelid = c.oid"
      " and a.attnum > 0 and not a.attisdropped"
      " and a.attname::text = any($2::text[] || $3::text[])) = $4::int"
      " from pg_catalog.pg_class c where c.oid = pg_catalog.to_regclass($1)";
  const std::string table(shape.table);
  // A key set to its own value stays equal to what it was: only the other set columns
  // may meet a unique index.
  const std::string sets = TextArray(shape.plainSetNames);
  const std::string keys = TextArray(shape.keyNames);
  const std::string columns = std::to_string(shape.plainSetNames.size() + shape.keyNames.size());
  const char* values[4] = {table.c_str(), sets.c_str(), keys.c_str(), columns.c_str()};
  ResultHandle result;
  try {
    st.session().piped(std::span(&result, 1), st.session().guardCommands(), [&](PGconn* c) {
      return PQsendQueryParams(c, kSql, 4, nullptr, values, nullptr, nullptr, 0) == 1;
    });
  } catch (const DatabaseError&) {
    return false;
  }
  return PQntuples(result.get()) == 1 && std::strcmp(PQgetvalue(result.get(), 0, 0), "t") == 0;
}

// Makes the plan of the statement's current preparation.
void MakePlan(PostgresStatement& st, SetUpdatePlan& plan) {
  plan.preparedName = st.preparedName();
  plan.sql.clear();
  DropSetUpdate(st.session(), plan);
  Shape shape;
  if (!ReadShape(st.sqlText(), shape)) return;
  const std::vector<ParamSlot>& slots = st.paramSlots();
  const size_t width = shape.sets.size() + shape.keys.size();
  if (slots.size() != width) return;
  plan.arrayTypes.assign(width, 0);
  for (size_t j = 0; j < width; ++j)
    if ((plan.arrayTypes[j] = ArrayOf(slots[j].type)) == 0) return;
  if (!FitsTable(st, shape)) return;

  // One key of a type whose equal values have equal bytes (binary integers, dates, times,
  // byte strings) is checked for repeats as the arrays are built; any other key is checked
  // by the statement itself, which costs the server a sort of the batch.
  plan.keyCheckedHere = -1;
  if (shape.keys.size() == 1) {
    const size_t key = shape.sets.size();
    switch (slots[key].type) {
      case oid::kInt2:
      case oid::kInt4:
      case oid::kInt8:
      case oid::kDate:
      case oid::kTime:
      case oid::kTimestamp:
      case oid::kTimestamptz:
      case oid::kBytea:
        plan.keyCheckedHere = static_cast<int>(key);
        break;
      default:
        break;
    }
  }

  // Column j of the rows is the array $j+1, and u's column cj+1.
  auto column = [](size_t j) { return std::string(1, 'c').append(std::to_string(j + 1)); };
  std::string sql = "update ";
  sql += shape.table;
  sql += " as tarlic_t set ";
  for (size_t j = 0; j < shape.sets.size(); ++j) {
    if (j > 0) sql += ", ";
    sql += shape.sets[j];
    sql += " = tarlic_v.";
    sql += column(j);
  }
  const bool countKeys = plan.keyCheckedHere < 0;
  if (countKeys) {
    sql += " from (select *, pg_catalog.count(*) over (partition by ";
    for (size_t k = 0; k < shape.keys.size(); ++k) {
      if (k > 0) sql += ", ";
      sql += column(shape.sets.size() + k);
    }
    sql += ") as tarlic_n";
  }
  sql += " from rows from (";
  // The planner is to expect a few rows and look each up by the table's index: given the
  // batch's length it would read the whole table instead. The statement that counts keys
  // leads it there by its filter; the other reads the arrays through subqueries, whose
  // values the planner does not see.
  for (size_t j = 0; j < width; ++j) {
    if (j > 0) sql += ", ";
    sql += countKeys ? "pg_catalog.unnest($" : "pg_catalog.unnest((select $";
    sql += std::to_string(j + 1);
    sql += countKeys ? ")" : "))";
  }
  sql += countKeys ? ") with ordinality as tarlic_u(" : ") with ordinality as tarlic_v(";
  for (size_t j = 0; j < width; ++j) sql += column(j) + ", ";
  sql += countKeys ? "tarlic_ord)) as tarlic_v where " : "tarlic_ord) where ";
  for (size_t k = 0; k < shape.keys.size(); ++k) {
    if (k > 0) sql += " and ";
    sql += "tarlic_t.";
    sql += shape.keys[k];
    sql += " = tarlic_v.";
    sql += column(shape.sets.size() + k);
  }
  // Two rows with equal keys would meet the same row once where one by one they meet it
  // twice: such a batch fails here and goes through the pipeline.
  if (countKeys) sql += " and 1 / (tarlic_v.tarlic_n = 1)::int = 1";
  sql += " returning tarlic_v.tarlic_ord";
  plan.sql = std::move(sql);
  plan.sameAs.assign(width, -1);
  for (size_t j = 0; j < shape.sets.size(); ++j)
    if (shape.keyOf[j] >= 0) plan.sameAs[j] = static_cast<int>(shape.sets.size()) + shape.keyOf[j];
  plan.arrays.resize(width);
  plan.values.resize(width);
  plan.lengths.resize(width);
  plan.formats.resize(width);
}

// Whether two parameters send the very same value.
bool SameValue(const ParamSlot& a, const ParamSlot& b) {
  if (a.value == nullptr || b.value == nullptr) return a.value == b.value;
  if (a.format != b.format) return false;
  if (a.format == 0) return std::strcmp(a.value, b.value) == 0;
  return a.length == b.length && std::memcmp(a.value, b.value, static_cast<size_t>(a.length)) == 0;
}

constexpr size_t kHeader = 20;  // of a binary array of one dimension

// Each column's values as one array, in the form (binary or text) each value would be sent
// in alone. False when the rows cannot travel so: a value that does not convert (its row
// fails alone in the pipeline), or a column whose values differ in form.
bool BuildArrays(PostgresStatement& st, const ParamRows& rows, SetUpdatePlan& plan) {
  const size_t width = plan.arrays.size();
  const size_t count = rows.count();
  // -1: no value yet (only NULLs, counted in `nulls`), else the form of the values.
  int forms[64];
  size_t nulls[64];
  bool hasNull[64];
  if (width > 64) return false;
  for (size_t j = 0; j < width; ++j) {
    plan.arrays[j].clear();
    forms[j] = -1;
    nulls[j] = 0;
    hasNull[j] = false;
  }
  for (size_t i = 0; i < count; ++i) {
    try {
      st.bindRow(rows.row(i));
    } catch (const ConversionError&) {
      return false;
    }
    const std::vector<ParamSlot>& slots = st.paramSlots();
    for (size_t j = 0; j < width; ++j) {
      const ParamSlot& slot = slots[j];
      // A key set to anything but the very value it is matched by would move its row where
      // another row of the batch may look for it.
      if (plan.sameAs[j] >= 0 && !SameValue(slot, slots[plan.sameAs[j]])) return false;
      std::string& a = plan.arrays[j];
      if (slot.value == nullptr) {
        hasNull[j] = true;
        if (forms[j] < 0) {
          ++nulls[j];
        } else if (forms[j] == 1) {
          Append32(a, 0xFFFFFFFFu);
        } else {
          a += ",NULL";
        }
        continue;
      }
      if (forms[j] < 0) {
        forms[j] = slot.format;
        if (forms[j] == 1) {
          a.assign(kHeader, '\0');
          for (size_t k = 0; k < nulls[j]; ++k) Append32(a, 0xFFFFFFFFu);
        } else {
          a.assign(1, '{');
          for (size_t k = 0; k < nulls[j]; ++k) a += k ? ",NULL" : "NULL";
        }
      } else if (forms[j] != slot.format) {
        return false;
      }
      if (slot.format == 1) {
        Append32(a, static_cast<uint32_t>(slot.length));
        a.append(slot.value, static_cast<size_t>(slot.length));
      } else {
        // libpq sends a text parameter up to its first NUL: so does the array.
        if (a.size() > 1) a += ',';
        a += '"';
        for (const char* c = slot.value; *c != '\0'; ++c) {
          if (*c == '"' || *c == '\\') a += '\\';
          a += *c;
        }
        a += '"';
      }
    }
  }
  for (size_t j = 0; j < width; ++j) {
    std::string& a = plan.arrays[j];
    if (forms[j] == 1) {
      Put32(1, &a[0]);
      Put32(hasNull[j] ? 1 : 0, &a[4]);
      Put32(static_cast<uint32_t>(st.paramSlots()[j].type), &a[8]);
      Put32(static_cast<uint32_t>(count), &a[12]);
      Put32(1, &a[16]);
      plan.formats[j] = 1;
    } else {
      if (forms[j] < 0) {
        a.assign(1, '{');
        for (size_t k = 0; k < nulls[j]; ++k) a += k ? ",NULL" : "NULL";
      }
      a += '}';
      plan.formats[j] = 0;
    }
    plan.values[j] = a.data();
    plan.lengths[j] = static_cast<int>(a.size());
  }
  return true;
}

// Whether two rows of the batch carry the same key, where the key is checked here: two
// such rows would meet one table row once where one by one they meet it twice.
bool KeyRepeats(SetUpdatePlan& plan) {
  if (plan.keyCheckedHere < 0) return false;
  const size_t key = static_cast<size_t>(plan.keyCheckedHere);
  // Keys of these types go in binary; an array in text holds NULLs only, which meet no row.
  if (plan.formats[key] != 1) return false;
  const std::string& a = plan.arrays[key];
  plan.keys.clear();
  for (size_t at = kHeader; at + 4 <= a.size();) {
    const uint32_t length = Get32(a.data() + at);
    at += 4;
    if (length == 0xFFFFFFFFu) continue;
    plan.keys.emplace_back(a.data() + at, length);
    at += length;
  }
  std::sort(plan.keys.begin(), plan.keys.end());
  return std::adjacent_find(plan.keys.begin(), plan.keys.end()) != plan.keys.end();
}

}  // namespace

void DropSetUpdate(Session& session, SetUpdatePlan& plan) {
  if (!plan.serverName.empty()) session.dropLater(std::move(plan.serverName));
  plan.serverName.clear();
}

bool RunSetUpdate(PostgresStatement& st, const ParamRows& rows, std::vector<BatchOutcome>& outcomes,
                  const SetUpdateGuard& guard, SetUpdatePlan& plan) {
  if (plan.preparedName != st.preparedName()) MakePlan(st, plan);
  if (plan.sql.empty() || !BuildArrays(st, rows, plan) || KeyRepeats(plan)) return false;
  const size_t count = rows.count();
  PGconn* conn = st.session().conn();

  if (PQenterPipelineMode(conn) != 1) return false;
  // The first batch prepares the statement, after the guard so that a refusal is undone
  // with it; the server plans it then once for all batches instead of once per batch.
  const int width = static_cast<int>(plan.values.size());
  const bool prepare = plan.serverName.empty();
  std::string name = prepare ? st.session().nextName() : plan.serverName;
  bool queued =
      PQsendQueryParams(conn, guard.open, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      (!prepare ||
       PQsendPrepare(conn, name.c_str(), plan.sql.c_str(), width, plan.arrayTypes.data()) == 1) &&
      PQsendQueryPrepared(conn, name.c_str(), width, plan.values.data(), plan.lengths.data(),
                          plan.formats.data(), 0) == 1 &&
      PQsendQueryParams(conn, guard.close, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQpipelineSync(conn) == 1;
  if (!queued) {
    // Only a connection that is gone refuses to queue: the pipeline reports it.
    PQexitPipelineMode(conn);
    return false;
  }
  // The answers: the guard, the preparation when sent, the update, the guard's end, each
  // followed by a null; then the sync. After a failure the server skips all up to the sync.
  ResultHandle answers[4];
  ResultHandle* const update = &answers[prepare ? 2 : 1];
  bool ok = true;
  for (ResultHandle* answer = answers; answer != answers + (prepare ? 4 : 3); ++answer) {
    if (!ok) break;
    answer->reset(WaitResult(conn));
    const ExecStatusType status = *answer ? PQresultStatus(answer->get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ok = false;
    if (*answer && status != PGRES_PIPELINE_SYNC)
      while (PGresult* rest = WaitResult(conn)) PQclear(rest);
    // A statement once prepared stays with the session whatever becomes of the batch.
    if (prepare && answer == &answers[1] && ok) plan.serverName = std::move(name);
  }
  while (PQstatus(conn) == CONNECTION_OK) {
    ResultHandle r(WaitResult(conn));
    if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
  }
  PQexitPipelineMode(conn);
  if (!ok) {
    // Nothing of the batch stays: the pipeline runs it row by row.
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_INERROR)
      ResultHandle(WaitExec(conn, guard.undo));
    return false;
  }

  plan.counts.assign(count, 0);
  const PGresult* updated = update->get();
  for (int r = 0, n = PQntuples(updated); r < n; ++r) {
    const char* text = PQgetvalue(updated, r, 0);
    size_t ord = 0;
    std::from_chars(text, text + std::strlen(text), ord);
    if (ord >= 1 && ord <= count) ++plan.counts[ord - 1];
  }
  outcomes.resize(count);
  for (size_t i = 0; i < count; ++i) {
    BatchOutcome& o = outcomes[i];
    o.rowsAffected = plan.counts[i];
    o.error = nullptr;
    o.scope = FailureScope::Row;
    o.message.clear();
    o.sqlState.clear();
  }
  return true;
}

}  // namespace tarlic::driver::postgres
