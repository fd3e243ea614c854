// SQLite does not say what a placeholder stands for, yet a value bound for a NUMERIC(18,4)
// or DATE column must be converted for that column (and refused when it cannot be). The
// statements whose values land in table columns are INSERT, UPDATE and DELETE, and their
// placeholders stand in plain positions: an item of a VALUES row, "column = ?" in a SET
// list or a condition. We find those positions and ask SQLite for the declared types.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarlic::driver::sqlite {

struct ParamTarget {
  bool known = false;  // false: natural binding
  std::string column;
  std::string declaredType;
  bool notNull = false;
};

// One entry per parameter index of `stmt` (entry 0 for index 1), prepared from `sql`.
std::vector<ParamTarget> ResolveParamTargets(sqlite3* db, sqlite3_stmt* stmt, std::string_view sql);

}  // namespace tarlic::driver::sqlite
