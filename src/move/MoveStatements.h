// Statement texts for the batch mover: the insert, update and delete statements it runs
// against the destination table. Each column and key name goes into the text through the
// destination server's quoting, so that the server reads it as exactly that name; without a
// quoting, and for every name the server reads as it stands, the name goes in unchanged. The
// table comes as SQL text already. Placeholders are ":NAME" in the named style and "?"
// otherwise; with a quoting, a name that the placeholder syntax would cut short is written
// ":"NAME"".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

// A name as the catalogue holds it -> SQL text the destination server reads as that name.
using NameQuoting = std::function<std::string(std::string_view)>;

// "A = :A,\r\nB = :B" (named) or "A = ?,\r\nB = ?"; empty for a null or empty list.
std::string BuildSetList(const std::vector<std::string>* names, bool named,
                         const NameQuoting& quote = {});
// "(A = :A) and (B = :B)" (named) or "(A = ?) and (B = ?)"; empty for a null or empty list.
std::string BuildKeyCondition(const std::vector<std::string>* keys, bool named,
                              const NameQuoting& quote = {});
// "insert into T\r\n(A,B)\r\nvalues\r\n(:A,:B)"
std::string BuildInsertSQL(std::string_view table, const std::vector<std::string>* names,
                           bool named, const NameQuoting& quote = {});
// "update T set\r\n<set list>\r\nwhere <key condition>"; without keys the text ends after
// the set list's line break.
std::string BuildUpdateSQL(std::string_view table, const std::vector<std::string>* names,
                           const std::vector<std::string>* keys, bool named,
                           const NameQuoting& quote = {});
// "delete from T\r\nwhere <key condition>"; empty without keys: a delete must never go out
// without a condition.
std::string BuildDeleteSQL(std::string_view table, const std::vector<std::string>* keys, bool named,
                           const NameQuoting& quote = {});

}  // namespace tarlic
