#include "move/KeyDescription.h"

#include "util/Format.h"

namespace tarlic {

std::string JoinKeyNames(const std::vector<std::string>& keys) {
  std::string names;
  for (const std::string& key : keys) {
    if (!names.empty()) names += ';';
    names += key;
  }
  return names;
}

std::string TooManyRowsMessage(long long affected, const std::vector<std::string>& keys) {
  // More than one row means the key does not single out a row: the statement has already
  // changed them all, so this must show as a problem, never pass as "not found" (which in
  // append-update would add yet another row).
  return Format(
      "The statement changed %lld rows of the destination table instead of one: the key (%s) "
      "does not single out a row",
      affected, JoinKeyNames(keys).c_str());
}

}  // namespace tarlic
