// What the SQLite ODBC driver leaves undone, done. That driver names a column's SQL type
// after the declared type's name alone and drops its scale (NUMERIC(18,4) comes as
// SQL_DOUBLE, DECIMAL(38,10) as SQL_VARCHAR); it hands out every value from its text, a
// double to 15 digits, a blob as hex where characters are asked for; and it prepares only a
// query when asked to, every other statement when it first runs.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

#include "dataset/Driver.h"
#include "drivers/odbc/OdbcTypes.h"

namespace tarlic::driver::odbc {

// Mends `info` and `reader`, made from the driver's own description of result column
// `column` (1-based) of `stmt`: a column declared NUMERIC or DECIMAL is a decimal with the
// precision and scale of its declaration (looked up in its table through `dbc`), read from
// its text; a double is read from its text, so that a value the driver rounded past the
// largest double fails instead of becoming infinite; text is read as its bytes.
void DescribeSqliteColumn(SQLHDBC dbc, SQLHSTMT stmt, SQLUSMALLINT column, ColumnInfo& info,
                          ColumnReader& reader);

// Raises the engine's refusal of an insert, update or delete `sql` (a missing table or
// column, a syntax error) when it is prepared, as every other driver does, rather than at
// its first row: SQLite compiles the statement's EXPLAIN without running it.
void CheckSqliteStatement(SQLHDBC dbc, std::string_view sql, const std::string& password);

}  // namespace tarlic::driver::odbc
