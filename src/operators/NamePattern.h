// The name patterns of a copy's table lists: "*" stands for any run of characters, "?" for
// one character, letters match in either case, as names are matched in scripts elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

bool MatchesPattern(std::string_view pattern, std::string_view name);

// Whether `name` matches one pattern of `patterns`.
bool MatchesAnyPattern(const std::vector<std::string>& patterns, std::string_view name);

}  // namespace tarlic
