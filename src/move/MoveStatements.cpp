/*
 * Builds the insert, update and delete texts as plain strings, with no state kept between calls.
 * Each column or key name is written twice: as SQL through the quoting, and as a placeholder with
 * rules of its own. The set list and key condition are built separately, and the update joins them
 * in that order. With "?" placeholders the order in the text is all that ties a value to its
 * column, so changing it means changing how parameters are bound.
 */
#include "move/MoveStatements.h"

namespace tarlic {

namespace {

// Plain concatenation throughout: a "%" in a name must reach the text unchanged, and these
// run once per prepared move.

void AppendName(std::string& text, const std::string& name, const NameQuoting& quote) {
  // Calling an empty std::function would throw, hence the test.
  text += quote ? quote(name) : name;
}

// What the placeholder reader takes as a name without quotes (see ParseSqlPlaceholders).
bool IsPlaceholderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Plain char may be signed, and a byte of a UTF-8 name would then be negative and fail the
    // 0x80 test.
    const auto u = static_cast<unsigned char>(c);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '$' || u >= 0x80))
      return false;
  }
  return true;
}

// Without a quoting the name goes in as it stands here too.
void AppendPlaceholder(std::string& text, const std::string& name, bool named,
                       const NameQuoting& quote) {
  if (!named) {
    text += '?';
    return;
  }
  text += ':';
  if (!quote || IsPlaceholderName(name)) {
    text += name;
    return;
  }
  text += '"';
  // A quote inside the name is doubled so that it does not end the name early: A"B becomes
  // :"A""B".
  for (char c : name) {
    text += c;
    if (c == '"') text += c;
  }
  text += '"';
}

}  // namespace

std::string BuildSetList(const std::vector<std::string>* names, bool named,
                         const NameQuoting& quote) {
  std::string result;
  if (!names) return result;
  for (const std::string& name : *names) {
    if (!result.empty()) result += ",\r\n";
    AppendName(result, name, quote);
    result += " = ";
    AppendPlaceholder(result, name, named, quote);
  }
  return result;
}

std::string BuildKeyCondition(const std::vector<std::string>* keys, bool named,
                              const NameQuoting& quote) {
  std::string result;
  if (!keys) return result;
  for (const std::string& key : *keys) {
    if (!result.empty()) result += " and ";
    result += '(';
    AppendName(result, key, quote);
    // In SQL a null equals nothing, so a null key value finds no row.
    result += " = ";
    AppendPlaceholder(result, key, named, quote);
    result += ')';
  }
  return result;
}

std::string BuildInsertSQL(std::string_view table, const std::vector<std::string>* names,
                           bool named, const NameQuoting& quote) {
  std::string columns;
  std::string values;
  if (names) {
    for (const std::string& name : *names) {
      // One test serves both lists, which keeps columns and values paired.
      if (!columns.empty()) {
        columns += ',';
        values += ',';
      }
      AppendName(columns, name, quote);
      AppendPlaceholder(values, name, named, quote);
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
                           const std::vector<std::string>* keys, bool named,
                           const NameQuoting& quote) {
  std::string condition = BuildKeyCondition(keys, named, quote);
  if (!condition.empty()) condition.insert(0, "where ");
  std::string result = "update ";
  result += table;
  result += " set\r\n";
  // Fields come before keys: with fields A, B and key A, the "?" style takes three values, A, B,
  // A.
  result += BuildSetList(names, named, quote);
  result += "\r\n";
  result += condition;
  return result;
}

std::string BuildDeleteSQL(std::string_view table, const std::vector<std::string>* keys, bool named,
                           const NameQuoting& quote) {
  const std::string condition = BuildKeyCondition(keys, named, quote);
  // Covers a null list and an empty one alike, as both give an empty condition.
  if (condition.empty()) return {};
  std::string result = "delete from ";
  result += table;
  result += "\r\nwhere ";
  result += condition;
  return result;
}

}  // namespace tarlic
