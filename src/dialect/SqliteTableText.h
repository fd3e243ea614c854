// What SQLite keeps of a table only in the text of its CREATE TABLE statement: the names of
// its constraints, its check constraints and whether its rowid is AUTOINCREMENT. The pragma
// functions give keys and foreign keys without the names they were declared with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

struct SqliteTableText {
  // A named or unnamed constraint on columns; `refTable` only for a foreign key.
  struct Constraint {
    std::string name;
    std::vector<std::string> columns;
    std::string refTable;
  };
  struct Check {
    std::string name;
    std::string text;  // the expression as written, in its parentheses
  };
  // A column's own collating sequence (NOCASE, RTRIM, one of the program's).
  struct Collation {
    std::string column;
    std::string name;
  };
  std::string primaryKeyName;
  std::vector<Constraint> uniques;
  std::vector<Constraint> foreignKeys;
  std::vector<Check> checks;
  std::vector<Collation> collations;
  bool autoincrement = false;
};

// Reads a CREATE TABLE statement as sqlite_master keeps it; what it cannot make out it
// leaves empty.
SqliteTableText ReadSqliteTableText(std::string_view createTable);

}  // namespace tarlic
