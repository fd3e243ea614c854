// What a message may carry to a log or a terminal: only valid UTF-8, and no token or value
// so long that the message drowns in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarlic {

// A token or value longer than this is cut in a message.
inline constexpr size_t kLongestShownToken = 200;

bool IsValidUtf8(std::string_view text);

// `text` with every byte that is not part of a valid UTF-8 sequence written as \xNN (two
// upper-case hexadecimal digits), so that a log stays readable text whatever a server or
// a file handed us; valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);

// `token` as a message shows it: one of more than kLongestShownToken characters keeps its
// first ones, "..." and how long it was ("abc... (123456 characters)").
std::string ShownToken(std::string_view token);

// `message` with every run of non-blank characters longer than kLongestShownToken (the
// quotes and punctuation around it aside) cut as ShownToken cuts it: a message quoting a
// huge token or value, whoever wrote it. A message cut so is left as it is.
std::string CutLongTokens(std::string_view message);

}  // namespace tarlic
