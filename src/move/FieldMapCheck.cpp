/*
 * Splits each map entry at its first "=" and looks up both names, the destination's before the
 * source's. The first name not found ends the check with an exception, so later entries go
 * unexamined. The list of existing fields is put together only for that message.
 */
#include "move/FieldMapCheck.h"

#include <string_view>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dataset/Field.h"

namespace tarlic {

namespace {

std::string FieldNames(TDataSet& ds) {
  std::string names;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    if (i > 0) names += ", ";
    names += ds.Fields(i).FieldName();
  }
  return names;
}

[[noreturn]] void Missing(const std::string& entry, std::string_view side, std::string_view name,
                          TDataSet& ds) {
  std::string message = "Field map entry \"" + entry + "\": " + std::string(side) +
                        " has no field \"" + std::string(name) +
                        "\" (its fields: " + FieldNames(ds) + ")";
  throw Error(message);
}

}  // namespace

void CheckFieldMap(const std::vector<std::string>& fieldMap, TDataSet& source, TDataSet& dest) {
  for (const std::string& entry : fieldMap) {
    if (entry.empty()) continue;
    const size_t equals = entry.find('=');
    // Without "=", `equals` is npos and substr takes the whole entry. "A=B=C" splits into "A" and
    // "B=C". Both views point into `entry`.
    const std::string_view destName = std::string_view(entry).substr(0, equals);
    // "DEST" alone takes the same-named source field; "DEST=" and "*=" take none.
    const std::string_view sourceName =
        equals == std::string::npos ? destName : std::string_view(entry).substr(equals + 1);
    if (destName != "*" && !dest.FindField(destName)) {
      const std::string table = dest.PSGetTableName();
      Missing(entry, table.empty() ? "the destination" : "table " + table, destName, dest);
    }
    // A bare "*" arrives here with "*" on both sides; "*=NAME" still has NAME looked up.
    if (sourceName.empty() || sourceName == "*") continue;
    if (!source.FindField(sourceName)) Missing(entry, "the source", sourceName, source);
  }
}

}  // namespace tarlic
