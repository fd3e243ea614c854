// Statement texts for the batch mover: the insert, update and delete statements it runs
// against the destination table. Names go into the text exactly as given, never quoted,
// trimmed or re-cased. Placeholders are ":NAME" in the named style and "?" otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

// "A = :A,\r\nB = :B" (named) or "A = ?,\r\nB = ?"; empty for a null or empty list.
std::string BuildSetList(const std::vector<std::string>* names, bool named);
// "(A = :A) and (B = :B)" (named) or "(A = ?) and (B = ?)"; empty for a null or empty list.
std::string BuildKeyCondition(const std::vector<std::string>* keys, bool named);
// "insert into T\r\n(A,B)\r\nvalues\r\n(:A,:B)"
std::string BuildInsertSQL(std::string_view table, const std::vector<std::string>* names,
                           bool named);
// "update T set\r\n<set list>\r\nwhere <key condition>"; without keys the text ends after
// the set list's line break.
std::string BuildUpdateSQL(std::string_view table, const std::vector<std::string>* names,
                           const std::vector<std::string>* keys, bool named);
// "delete from T\r\nwhere <key condition>"; empty without keys: a delete must never go out
// without a condition.
std::string BuildDeleteSQL(std::string_view table, const std::vector<std::string>* keys,
                           bool named);

}  // namespace tarlic
