// SQLite's declared column types, both ways. SQLite keeps any declared text and derives only
// a storage affinity from it; the name says more (VARCHAR(20), DECIMAL(10,2), DATE, UUID),
// and a copy elsewhere should get the type the table's author meant, so the name is read as
// far as it goes and the affinity decides the rest. The types created here are written so
// that the same reading gives them back.
#pragma once

#include <string>
#include <string_view>

#include "dialect/TableDefinition.h"

namespace tarlic {

ColumnType SqliteColumnType(std::string_view declared);

// The declared type a created column of `type` gets: one that holds every value of `type`
// and that SqliteColumnType reads as `type` again, or as a wider type where SQLite has no
// narrower one. What differs is said in `note` (empty otherwise).
std::string SqliteDeclaredTypeOf(const ColumnType& type, std::string& note);

}  // namespace tarlic
