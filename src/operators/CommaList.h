// Lists written in one script argument (field maps, generator names, query identifiers) and
// lists written back into one log line (key fields).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

// Entries are separated by commas and also by blanks and control characters outside double
// quotes; an entry may be quoted (a doubled quote inside stands for one); a comma at the very
// end adds an empty entry; an empty text gives no entry.
std::vector<std::string> SplitCommaList(std::string_view text);

// Joins with ","; an entry holding a blank, a control character, a comma or a double quote is
// quoted with its inner quotes doubled, so that SplitCommaList gives the entries back.
std::string JoinCommaList(const std::vector<std::string>& entries);

}  // namespace tarlic
