// A table with a column of every value type, as each server declares it, and rows that
// probe the edges of each type (extremes, nulls, empty texts, long blobs, non-ASCII text).
#pragma once

#include <string>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {

// CREATE TABLE for `table` on `backend`: ID (primary key), BIG, NAME, AMOUNT numeric(18,4),
// RATIO, BORN date, CLOCK time, STAMP timestamp, NOTES (long text), PAYLOAD (binary), FLAG.
std::string AllTypesDdl(const Backend& backend, const std::string& table);

// The rows, in ID order, in the column order above.
const std::vector<Row>& AllTypesRows();

// Inserts AllTypesRows into `table`.
void InsertAllTypes(Db& db, const std::string& table);

}  // namespace tarlic::test
