// Checks a batch move's field map against the two datasets before any row moves, so that a
// misspelt field name stops the move instead of leaving a column empty or a value unused.
#pragma once

#include <string>
#include <vector>

namespace tarlic {

class TDataSet;

// Raises when an entry names a destination field that `dest` lacks, or a source field that
// `source` lacks; the message names the entry and the fields that exist. Both datasets are
// open. The wildcard entries name no destination field and "DEST=" names no source field;
// an empty entry names nothing. Names are compared without regard to letter case.
void CheckFieldMap(const std::vector<std::string>& fieldMap, TDataSet& source, TDataSet& dest);

}  // namespace tarlic
