/*
 * Corrects how result columns of the SQLite ODBC driver are typed and read, and has the engine
 * compile a data-changing statement early. For a column, the reported type name decides whether it
 * is a decimal; its base table and column names then lead to a catalogue query, whose declared
 * type gives precision and scale. Both the catalogue query and the early check run on statement
 * handles of their own, apart from the caller's statement. A lookup that fails yields empty text
 * and so unknown digits, whereas a refused EXPLAIN is raised as an error.
 */
#include "drivers/odbc/OdbcSqlite.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "dataset/Decimal.h"
#include "dataset/SqlText.h"
#include "drivers/odbc/OdbcError.h"
#include "drivers/odbc/OdbcHandles.h"
#include "util/Strings.h"

namespace tarlic::driver::odbc {
namespace {

std::string AttributeText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
  std::array<char, 512> text{};
  SQLSMALLINT length = 0;
  if (!Succeeded(SQLColAttribute(stmt, column, field, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length, nullptr)))
    return {};
  // The driver reports the full length even when it had to cut the text. A length of 600 is
  // therefore held to 511, the buffer less its terminator, and a negative one becomes 0.
  return std::string(
      text.data(),
      std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), text.size() - 1));
}

// "NUMERIC" of "numeric(18, 4)".
std::string BaseTypeName(std::string_view declared) {
  const size_t end = declared.find_first_of("( ");
  return UpperCase(Trim(declared.substr(0, end)));
}

bool IsDecimalType(std::string_view base) {
  for (std::string_view name : {"NUMERIC", "DECIMAL", "DEC", "NUMBER"})
    if (base == name) return true;
  return false;
}

// The precision and scale of a declaration "NUMERIC(p[,s])"; false without them.
bool DeclaredDigits(std::string_view declared, int& precision, int& scale) {
  // For "NUMERIC(18, 4)" the inside is "18, 4", giving precision 18 and scale 4; "NUMERIC(10)"
  // gives precision 10 and scale 0.
  const size_t open = declared.find('('), close = declared.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  const std::string_view inside = declared.substr(open + 1, close - open - 1);
  const size_t comma = inside.find(',');
  const auto number = [](std::string_view text, int& out) {
    text = Trim(text);
    // The number must take up the whole trimmed text, so "18x" and an empty part are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
  };
  scale = 0;
  if (!number(inside.substr(0, comma), precision)) return false;
  return comma == std::string_view::npos || number(inside.substr(comma + 1), scale);
}

std::string RowText(SQLHSTMT stmt, SQLUSMALLINT column) {
  std::array<char, 512> text{};
  SQLLEN indicator = 0;
  if (!Succeeded(SQLGetData(stmt, column, SQL_C_CHAR, text.data(), static_cast<SQLLEN>(text.size()),
                            &indicator)) ||
      indicator == SQL_NULL_DATA)
    return {};
  // A NULL has already returned as empty text. A value longer than the buffer is cut to 511 bytes,
  // and a negative indicator such as SQL_NO_TOTAL gives empty text.
  return std::string(
      text.data(),
      std::min<size_t>(static_cast<size_t>(std::max<SQLLEN>(indicator, 0)), text.size() - 1));
}

// The declaration of column `name` of table `table` as its CREATE TABLE wrote it (the
// driver's catalogue keeps "(p,s)" there); empty when it cannot be found.
std::string DeclaredType(SQLHDBC dbc, const std::string& table, const std::string& name) {
  SQLHANDLE handle = nullptr;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle))) return {};
  StmtHandle stmt(handle);
  if (!Succeeded(SQLColumns(handle, nullptr, 0, nullptr, 0,
                            reinterpret_cast<SQLCHAR*>(const_cast<char*>(table.c_str())), SQL_NTS,
                            nullptr, 0)))
    return {};
  std::string found;
  // Columns 3, 4 and 6 of the catalogue's answer: table, column, type name.
  while (Succeeded(SQLFetch(handle))) {
    // SQLColumns takes the table name as a search pattern, in which "a_b" also matches "axb",
    // hence the exact comparison here. The fields are read in rising order, 3, 4, then 6, because
    // SQLGetData need not support going back.
    if (RowText(handle, 3) == table && SameText(RowText(handle, 4), name)) {
      found = RowText(handle, 6);
      break;
    }
  }
  SQLFreeStmt(handle, SQL_CLOSE);
  return found;
}

}  // namespace

void CheckSqliteStatement(SQLHDBC dbc, std::string_view sql, const std::string& password) {
  const std::string keyword = FirstSqlKeyword(sql);
  // Other statements return unchecked, before a handle is allocated.
  if (keyword != "INSERT" && keyword != "UPDATE" && keyword != "DELETE" && keyword != "REPLACE")
    return;
  SQLHANDLE handle = nullptr;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle))) return;
  StmtHandle stmt(handle);
  // The EXPLAIN is prepared and not executed, so no row is touched; preparing it is enough to make
  // the engine resolve tables and columns.
  std::string explain = "EXPLAIN ";
  explain.append(sql);
  if (!Succeeded(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(explain.data()),
                            static_cast<SQLINTEGER>(explain.size()))))
    ThrowDiagnostics(SQL_HANDLE_STMT, handle, false, password);
}

void DescribeSqliteColumn(SQLHDBC dbc, SQLHSTMT stmt, SQLUSMALLINT column, ColumnInfo& info,
                          ColumnReader& reader) {
  const std::string base = BaseTypeName(AttributeText(stmt, column, SQL_DESC_TYPE_NAME));
  if (IsDecimalType(base)) {
    // A scale of -1 stands for unknown and reaches the reader as it is, while `info.size` shows 0.
    // NUMERIC(18,4) ends with precision 18, size 4 and reader scale 4; a bare NUMERIC ends with 0,
    // 0 and -1.
    int precision = 0, scale = -1;
    // The driver gives a result column's own name as its base column, an alias too: a
    // declaration is taken only when it is of the type the driver reported.
    const std::string table = AttributeText(stmt, column, SQL_DESC_BASE_TABLE_NAME);
    const std::string name = AttributeText(stmt, column, SQL_DESC_BASE_COLUMN_NAME);
    if (!table.empty() && !name.empty()) {
      const std::string declared = DeclaredType(dbc, table, name);
      // If a NUMERIC column is selected under the alias "qty" and the table has its own INTEGER
      // "qty", the base types differ and that declaration is dropped. Both values are reset
      // because DeclaredDigits may have filled one before failing: "NUMERIC(10,x)" leaves
      // precision 10 and scale 0.
      if (BaseTypeName(declared) != base || !DeclaredDigits(declared, precision, scale)) {
        precision = 0;
        scale = -1;
      }
    }
    info.type = DataType::Decimal;
    info.precision = std::min(precision, Decimal::kMaxDigits);
    info.size = std::max(std::min(scale, Decimal::kMaxDigits), 0);
    info.dataSize = 16;
    reader = {ReadAs::DecimalBytes, scale};
    return;
  }
  // Columns of other types keep the reader that the caller chose from the driver's description.
  if (info.type == DataType::Float) reader = {ReadAs::FloatText};
  if (info.type == DataType::Text) reader = {ReadAs::TextBytes};
}

}  // namespace tarlic::driver::odbc
