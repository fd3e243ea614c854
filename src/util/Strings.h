// Small string helpers shared by every layer: case-insensitive comparison of ASCII
// letters (the script language and SQL names are compared this way), trimming, splitting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

// Equal without regard to the case of the letters A to Z.
bool SameText(std::string_view a, std::string_view b);
// Lists of the same length whose entries are pairwise SameText (column lists of two servers).
bool SameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b);
bool StartsWithText(std::string_view text, std::string_view prefix);
std::string UpperCase(std::string_view s);  // a..z only
std::string LowerCase(std::string_view s);  // A..Z only

// Removes leading and trailing blanks and control characters (codes up to 32).
std::string_view Trim(std::string_view s);

// Splits at every occurrence of `sep`; an empty text gives one empty item.
std::vector<std::string> Split(std::string_view text, char sep);

// The lines of a text, split at CR LF, LF or CR. A final line break adds no empty line and
// the empty text gives no line (the way a string list takes a text).
std::vector<std::string> SplitLines(std::string_view text);

// The parts of a dotted SQL name ("a.b", "\"a.b\".c"), each without its quotes: a quote
// character of `quotes` opens a quoted part ("[" closes with "]", any other with itself),
// and a doubled closing quote inside stands for itself.
std::vector<std::string> SplitQuotedName(std::string_view name, std::string_view quotes);

// Whole-text decimal integer conversions (optional sign, digits only); nullopt when the
// text is not such a number or does not fit.
std::optional<int32_t> ParseInt32(std::string_view s);
std::optional<int64_t> ParseInt64(std::string_view s);

}  // namespace tarlic
