#include "drivers/odbc/OdbcServerKind.h"

#include "util/Strings.h"

namespace tarlic::driver::odbc {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

}  // namespace

TServerKind ServerKindOfDbmsName(std::string_view dbmsName) {
  // Sybase's servers call themselves "SQL Server" or "Adaptive Server Enterprise": their
  // catalogue is not Microsoft's, so only Microsoft's own name reaches skMSSQL.
  if (Contains(dbmsName, "Microsoft SQL Server")) return skMSSQL;
  if (StartsWithText(dbmsName, "Oracle")) return skOracle;
  if (Contains(dbmsName, "Firebird") || Contains(dbmsName, "Interbase")) return skInterbase;
  if (StartsWithText(dbmsName, "PostgreSQL")) return skPostgreSQL;
  if (StartsWithText(dbmsName, "MySQL") || StartsWithText(dbmsName, "MariaDB")) return skMySQL;
  if (StartsWithText(dbmsName, "SQLite")) return skSQLite;
  return skUnknown;
}

}  // namespace tarlic::driver::odbc
