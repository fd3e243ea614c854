#include "drivers/postgres/PostgresError.h"

#include <string>

namespace tarlic::driver::postgres {
namespace {

std::string_view Field(const PGresult* result, int field) {
  const char* text = result ? PQresultErrorField(result, field) : nullptr;
  return text ? std::string_view(text) : std::string_view();
}

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

// PostgreSQL keeps at most 1 GB in one field, and its messages for a value past that speak
// of memory or length only: a string buffer it cannot enlarge, an allocation it refuses.
bool OverFieldLimit(std::string_view sqlState, std::string_view primary, std::string_view detail) {
  if (sqlState == "54000")
    return primary == "requested length too large" ||
           (primary == "out of memory" &&
            detail.find("Cannot enlarge string buffer") != std::string_view::npos);
  return sqlState == "XX000" && primary.starts_with("invalid memory alloc request size");
}

constexpr std::string_view kFieldLimitHint =
    " (PostgreSQL holds at most 1 GB in one value, a limit of the server that no setting "
    "raises: a larger value must be split, or kept outside the table, as a large object or "
    "a file)";

}  // namespace

FailureScope ScopeOfSqlState(std::string_view sqlState) {
  if (sqlState.size() != 5) return FailureScope::Row;
  const std::string_view cls = sqlState.substr(0, 2);
  // The connection is gone, or the server is going away under it.
  if (cls == "08" || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
    return FailureScope::Connection;
  // A cancelled statement (a stop signal, statement_timeout): never the row's own fault.
  if (sqlState == "57014") return FailureScope::Object;
  // A lock held by someone else: the next row may well find its row free.
  if (sqlState == "55P03") return FailureScope::Row;
  // The statement, the table, the rights, the transaction's state or the server's
  // resources refuse every row alike: names and rights (42), an aborted or read-only
  // transaction (25), a missing database or schema (3D, 3F), login (28), resources and
  // limits (53, 54), objects in the wrong state (55), features (0A), system (58, XX).
  for (std::string_view object : {"42", "25", "3D", "3F", "28", "53", "54", "55", "0A", "58", "XX",
                                  "2D", "2B", "P0", "F0", "HV", "72"})
    if (cls == object) return FailureScope::Object;
  // Integrity (23), data (22), cardinality (21), check option (44), serialization and
  // deadlock (40), and anything not recognised: the row's own refusal.
  return FailureScope::Row;
}

void ThrowError(PGconn* conn, const PGresult* result, std::string_view context) {
  std::string message;
  if (!context.empty()) {
    message.append(context);
    message.append(": ");
  }
  const std::string_view sqlState = Field(result, PG_DIAG_SQLSTATE);
  const std::string_view primary = Field(result, PG_DIAG_MESSAGE_PRIMARY);
  if (!primary.empty()) {
    message.append(primary);
    const std::string_view detail = TrimEnd(Field(result, PG_DIAG_MESSAGE_DETAIL));
    if (!detail.empty()) {
      message.append(" (");
      message.append(detail);
      message.append(")");
    }
    if (OverFieldLimit(sqlState, primary, detail)) message.append(kFieldLimitHint);
  } else {
    const char* text = result ? PQresultErrorMessage(result) : nullptr;
    if (text == nullptr || *text == '\0') text = PQerrorMessage(conn);
    const std::string_view trimmed = TrimEnd(text ? text : "");
    message.append(trimmed.empty() ? "unknown PostgreSQL error" : trimmed);
  }
  if (PQstatus(conn) == CONNECTION_BAD || ScopeOfSqlState(sqlState) == FailureScope::Connection)
    throw ConnectionLost(message, std::string(sqlState));
  throw DatabaseError(message, std::string(sqlState), 0, ScopeOfSqlState(sqlState));
}

}  // namespace tarlic::driver::postgres
