#include "operators/ArgumentParsing.h"

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "util/MessageText.h"
#include "util/Strings.h"

namespace tarlic {

int MatchWord(std::string_view token, std::span<const std::string_view> words) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (SameText(token, words[i])) return static_cast<int>(i);
  }
  return -1;
}

void RaiseExpected(std::string_view found, std::string_view expected) {
  std::string message =
      "Line: " + std::to_string(CurLine() + 1) + ",Char: " + std::to_string(CurChar()) + " - \"";
  message += expected;
  message += "\" expected";
  if (!found.empty()) {
    message += ", but \"";
    message += ShownToken(found);
    message += "\" found";
  }
  throw Error(message);
}

void ExpectEnd() {
  std::string token;
  if (ReadToken(token)) RaiseExpected(token, ";");
}

std::string ReadRequired(std::string_view description) {
  std::string token;
  if (!ReadToken(token)) RaiseExpected({}, description);
  return token;
}

bool ReadOnOff(std::string_view token, bool& value) {
  // The case numbers are positions in OnOffWords, so the two must change together.
  switch (MatchWord(token, OnOffWords)) {
    case 0:
      value = true;
      return true;
    case 1:
      value = false;
      return true;
    default:
      return false;
  }
}

bool ReadRequiredOnOff() {
  std::string token;
  bool value = false;
  // The result can be ignored: an empty token matches neither word and raises the same message.
  ReadToken(token);
  if (!ReadOnOff(token, value)) RaiseExpected({}, "on/off");
  return value;
}

std::string ReadTriggerKinds(TTriggerKinds& kinds) {
  std::string token;
  for (;;) {
    token.clear();
    ReadToken(token);
    const int moment = MatchWord(token, TriggerMomentWords);
    if (moment >= 0) {
      token.clear();
      ReadToken(token);
      // The positions in the word lists enter the sum below: After Update gives 1 * 2 + 1 = 3 and
      // Instead Delete 6 + 2 = 8, so the order of the lists matters.
      const int action = MatchWord(token, TriggerActionWords);
      if (action < 0) RaiseExpected(token, "Insert/Update/Delete");
      // Before/After alternate within each action (bits 0..5); Instead has bits 6..8.
      kinds.Include(moment == 2 ? tkInsteadInsert + action : action * 2 + moment);
      continue;
    }
    const int abbreviation = MatchWord(token, TriggerKindWords);
    // The token is already consumed, so it is handed back for the caller to interpret.
    if (abbreviation < 0) return token;
    kinds.Include(abbreviation);
  }
}

std::string TriggerKindsText(TTriggerKinds kinds) {
  std::string text;
  // Bits 0 and 3 give "bi,au"; an empty set gives an empty text.
  for (int kind = 0; kind < kTriggerKindCount; ++kind) {
    if (!kinds.Contains(kind)) continue;
    if (!text.empty()) text += ',';
    text += TriggerKindWords[kind];
  }
  return text;
}

}  // namespace tarlic
