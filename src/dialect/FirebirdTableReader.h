// Firebird's catalogue (the RDB$ system tables) read as table definitions: what
// FirebirdSchema.cpp answers for UserTables, ReadTable and an identity column's generator.
#pragma once

#include <string>
#include <vector>

#include "dialect/Dialect.h"
#include "dialect/TableDefinition.h"

namespace tarlic {

std::vector<CatalogTable> ReadFirebirdUserTables(CatalogSession& session);
TableDefinition ReadFirebirdTable(CatalogSession& session, const CatalogTable& table);

// The generator that feeds the identity column `column` of `table` (names as the catalogue
// holds them); empty when the column is no identity column.
std::string FirebirdIdentityGenerator(CatalogSession& session, const std::string& table,
                                      const std::string& column);

}  // namespace tarlic
