// The argument readers shared by the operator classes, and the word lists of the script
// language. Every syntax error of a statement is raised here with its position in the
// statement, before the statement touches a database.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dialect/TriggerKinds.h"
#include "move/BatchMode.h"

namespace tarlic {

// Word lists; all words are matched without regard to letter case.
inline constexpr std::array<std::string_view, 2> OnOffWords = {"on", "off"};
// Tried in this order; "batCopy" comes before "batDelete", see BatchModeValues.
inline constexpr std::array<std::string_view, 5> BatchModeWords = {
    "batAppend", "batUpdate", "batAppendUpdate", "batCopy", "batDelete"};
inline constexpr std::array<TBatchMode, 5> BatchModeValues = {batAppend, batUpdate, batAppendUpdate,
                                                              batCopy, batDelete};
// Abbreviations of the trigger kinds, in bit order.
inline constexpr std::array<std::string_view, kTriggerKindCount> TriggerKindWords = {
    "bi", "ai", "bu", "au", "bd", "ad", "ii", "iu", "id"};
// The two-word spelling: a moment word then an action word.
inline constexpr std::array<std::string_view, 3> TriggerMomentWords = {"Before", "After",
                                                                       "Instead"};
inline constexpr std::array<std::string_view, 3> TriggerActionWords = {"Insert", "Update",
                                                                       "Delete"};

// Index of the first word equal to `token` without regard to letter case, or -1.
int MatchWord(std::string_view token, std::span<const std::string_view> words);

// Raises the positioned message "Line: L,Char: C - "<expected>" expected[, but "<found>"
// found]" at the reader's current position.
[[noreturn]] void RaiseExpected(std::string_view found, std::string_view expected);

// Raises when the statement holds another token, an empty quoted one included.
void ExpectEnd();

// The next token; a missing one raises the "<description>" expected message. A quoted empty
// token is accepted and gives the empty text.
std::string ReadRequired(std::string_view description);

// True when `token` is an on/off word, with its meaning in `value`; `value` is left alone
// otherwise.
bool ReadOnOff(std::string_view token, bool& value);

// Reads an on/off word; any other token, or none, raises the "on/off" message, which does not
// name the token found.
bool ReadRequiredOnOff();

// Adds the trigger kinds written at the reader's position to `kinds` and returns the first
// token that is no kind word (empty at the end of the statement).
std::string ReadTriggerKinds(TTriggerKinds& kinds);

// The abbreviations of the members of `kinds` in bit order, joined by ",".
std::string TriggerKindsText(TTriggerKinds kinds);

}  // namespace tarlic
