#include "drivers/odbc/OdbcError.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <vector>

#include "drivers/odbc/OdbcText.h"

namespace tarlic::driver::odbc {

FailureScope ScopeOfSqlState(std::string_view sqlState) {
  if (sqlState.size() != 5) return FailureScope::Row;
  const std::string_view cls = sqlState.substr(0, 2);
  // The connection is gone, timed out, or left it unknown whether the statement ran.
  if (cls == "08" || sqlState == "HYT01" || sqlState == "40003") return FailureScope::Connection;
  // Names and rights (42), the transaction's state (25, 2D), a missing catalogue or schema
  // (3D, 3F), login (28), features the driver or server lacks (0A, HYC00, IM), and the
  // driver manager's own refusals (memory, sequence of calls, cancelled).
  for (std::string_view object : {"42", "25", "2D", "3D", "3F", "28", "0A", "IM", "2B", "S0"})
    if (cls == object) return FailureScope::Object;
  for (std::string_view object : {"HYC00", "HY001", "HY008", "HY010", "HY013", "HY014", "HYT00"})
    if (sqlState == object) return FailureScope::Object;
  // Integrity (23), data (22), cardinality (21), serialization and deadlock (40), the
  // general error HY000 most drivers give for anything else: the row's own refusal.
  return FailureScope::Row;
}

std::string WithoutPassword(std::string message, std::string_view password) {
  if (!password.empty())
    for (size_t at = message.find(password); at != std::string::npos;
         at = message.find(password, at))
      message.replace(at, password.size(), "********");
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle, bool wide,
                            std::string_view password, SQLLEN rowNumber) {
  struct Record {
    std::string state;
    long native = 0;
    std::string text;
    SQLLEN row = 0;
  };
  std::vector<Record> records;
  for (SQLSMALLINT number = 1; handle != nullptr; ++number) {
    Record r;
    SQLINTEGER native = 0;
    if (wide) {
      std::array<SQLWCHAR, 6> s{};
      std::array<SQLWCHAR, 2048> m{};
      SQLSMALLINT length = 0;
      if (!Succeeded(SQLGetDiagRecW(type, handle, number, s.data(), &native, m.data(),
                                    static_cast<SQLSMALLINT>(m.size()), &length)))
        break;
      try {
        r.state = WideToUtf8(s.data(), 5);
        r.text = WideToUtf8(m.data(), std::min<size_t>(static_cast<size_t>(length), m.size() - 1));
      } catch (const ConversionError&) {
        r.text = "(a message that is not valid UTF-16)";
      }
    } else {
      std::array<SQLCHAR, 6> s{};
      std::array<SQLCHAR, 2048> m{};
      SQLSMALLINT length = 0;
      if (!Succeeded(SQLGetDiagRec(type, handle, number, s.data(), &native, m.data(),
                                   static_cast<SQLSMALLINT>(m.size()), &length)))
        break;
      r.state.assign(reinterpret_cast<const char*>(s.data()), 5);
      r.text.assign(reinterpret_cast<const char*>(m.data()),
                    std::min<size_t>(static_cast<size_t>(length), m.size() - 1));
    }
    r.native = native;
    if (type == SQL_HANDLE_STMT)
      SQLGetDiagField(type, handle, number, SQL_DIAG_ROW_NUMBER, &r.row, 0, nullptr);
    records.push_back(std::move(r));
  }
  // Warnings (class 01) say nothing of the failure, unless they are all there is (the
  // driver manager reports a driver library it cannot load as 01000).
  const bool failures = std::any_of(records.begin(), records.end(),
                                    [](const Record& r) { return !r.state.starts_with("01"); });
  if (failures) std::erase_if(records, [](const Record& r) { return r.state.starts_with("01"); });
  // The records of one row of a parameter array, when the driver numbers them; all of
  // them otherwise.
  bool rowKnown = false;
  if (rowNumber > 0)
    for (const Record& r : records) rowKnown = rowKnown || r.row == rowNumber;
  Diagnostics result;
  for (const Record& r : records) {
    if (rowKnown && r.row != rowNumber) continue;
    if (result.message.empty()) {
      result.sqlState = r.state;
      result.nativeCode = r.native;
    } else {
      result.message += "; ";
    }
    result.message += r.text;
  }
  if (result.message.empty())
    result.message = "the ODBC driver reported a failure without a message";
  result.message = WithoutPassword(std::move(result.message), password);
  return result;
}

void ThrowError(const Diagnostics& d, std::string_view context) {
  std::string message;
  if (!context.empty()) {
    message.append(context);
    message.append(": ");
  }
  message += d.message;
  const FailureScope scope = ScopeOfSqlState(d.sqlState);
  if (scope == FailureScope::Connection) throw ConnectionLost(message, d.sqlState, d.nativeCode);
  throw DatabaseError(message, d.sqlState, d.nativeCode, scope);
}

void ThrowDiagnostics(SQLSMALLINT type, SQLHANDLE handle, bool wide, std::string_view password,
                      std::string_view context) {
  ThrowError(ReadDiagnostics(type, handle, wide, password), context);
}

}  // namespace tarlic::driver::odbc
