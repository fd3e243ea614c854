// How Oracle, MS SQL Server and SQLite get a name written so that they read exactly it: as it
// stands where the server reads it so unquoted, else in the server's own quotes.
#include <gtest/gtest.h>

#include "dialect/Dialect.h"

namespace tarlic {
namespace {

TEST(QuoteNameTest, OracleMssqlAndSqlite) {
  const struct {
    const Dialect& dialect;
    const char* name;  // as the catalogue holds it
    const char* sql;
  } cases[] = {
      // Oracle folds unquoted names to upper case: only those stay unquoted.
      {OracleDialect(), "ORDERS", "ORDERS"},
      {OracleDialect(), "orders", "\"orders\""},
      {OracleDialect(), "Orders", "\"Orders\""},
      {OracleDialect(), "ORDER", "\"ORDER\""},
      {OracleDialect(), "USER", "\"USER\""},
      {OracleDialect(), "A B", "\"A B\""},
      {OracleDialect(), "A\"B", "\"A\"\"B\""},
      {OracleDialect(), "ЗАКАЗ", "\"ЗАКАЗ\""},
      {OracleDialect(), "1X", "\"1X\""},
      // MS SQL Server reads names as written, brackets around the others.
      {MssqlDialect(), "Orders", "Orders"},
      {MssqlDialect(), "orders", "orders"},
      {MssqlDialect(), "KEY", "[KEY]"},
      {MssqlDialect(), "group", "[group]"},
      {MssqlDialect(), "a]b", "[a]]b]"},
      {MssqlDialect(), "a[b", "[a[b]"},
      {MssqlDialect(), "Order Details", "[Order Details]"},
      {MssqlDialect(), "Заказы", "[Заказы]"},
      // SQLite reads names as written too, in double quotes.
      {SqliteDialect(), "Orders", "Orders"},
      {SqliteDialect(), "order", "\"order\""},
      {SqliteDialect(), "a\"b", "\"a\"\"b\""},
      {SqliteDialect(), "my.table", "\"my.table\""},
      {SqliteDialect(), "[br]", "\"[br]\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.dialect.QuoteName(c.name), c.sql) << c.dialect.Kind() << " " << c.name;
}

}  // namespace
}  // namespace tarlic
