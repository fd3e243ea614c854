// Reading a log file the way its reader sees it: line by line, whatever the line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic::test {

// The lines of a log (CR LF or LF), without their ends.
std::vector<std::string> LogLines(const std::string& log);
// True when `lines` holds `expected` as consecutive lines.
bool HasLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected);
// What follows `label` on the lines that start with it, in order.
std::vector<std::string> ValuesAfter(const std::vector<std::string>& lines, std::string_view label);

}  // namespace tarlic::test
