/*
 * Builds each statement by appending names and placeholders in list order. The update joins the
 * set list and the key condition, and the delete uses the key condition alone. With "?"
 * placeholders, position is the only link between a parameter and its column, so the order of the
 * lists passed in fixes the order in which values must be bound.
 */
#include "move/MoveStatements.h"

namespace tarlic {

// Plain concatenation throughout: a "%" in a name must reach the text unchanged, and these
// run once per prepared move.

std::string BuildSetList(const std::vector<std::string>* names, bool named) {
  std::string result;
  if (!names) return result;
  for (const std::string& name : *names) {
    if (!result.empty()) result += ",\r\n";
    result += name;
    if (named) {
      result += " = :";
      result += name;
    } else {
      result += " = ?";
    }
  }
  return result;
}

std::string BuildKeyCondition(const std::vector<std::string>* keys, bool named) {
  std::string result;
  if (!keys) return result;
  for (const std::string& key : *keys) {
    if (!result.empty()) result += " and ";
    result += '(';
    result += key;
    if (named) {
      result += " = :";
      result += key;
    } else {
      result += " = ?";
    }
    result += ')';
  }
  return result;
}

std::string BuildInsertSQL(std::string_view table, const std::vector<std::string>* names,
                           bool named) {
  std::string columns;
  std::string values;
  if (names) {
    for (const std::string& name : *names) {
      // Both lists grow in step, so one test places both commas and the nth placeholder stays
      // under the nth column.
      if (!columns.empty()) {
        columns += ',';
        values += ',';
      }
      columns += name;
      if (named) {
        values += ':';
        values += name;
      } else {
        values += '?';
      }
    }
  }
  std::string result = "insert into ";
  result += table;
  result += "\r\n(";
  result += columns;
  result += ")\r\nvalues\r\n(";
  result += values;
  result += ')';
  return result;
}

std::string BuildUpdateSQL(std::string_view table, const std::vector<std::string>* names,
                           const std::vector<std::string>* keys, bool named) {
  std::string condition = BuildKeyCondition(keys, named);
  // "where " is added only when a condition follows it, since the key condition is empty without
  // keys.
  if (!condition.empty()) condition.insert(0, "where ");
  std::string result = "update ";
  result += table;
  result += " set\r\n";
  // The set list's placeholders come before the keys': names A, B with key ID take "?" values in
  // the order A, B, ID. In the named style, a column in both lists yields the same placeholder
  // name twice.
  result += BuildSetList(names, named);
  result += "\r\n";
  result += condition;
  return result;
}

std::string BuildDeleteSQL(std::string_view table, const std::vector<std::string>* keys,
                           bool named) {
  const std::string condition = BuildKeyCondition(keys, named);
  if (condition.empty()) return {};
  std::string result = "delete from ";
  result += table;
  result += "\r\nwhere ";
  result += condition;
  return result;
}

}  // namespace tarlic
