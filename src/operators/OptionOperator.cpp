// The option statements: Echo, Result, Error, BreakOnError, WaitOnExit, RestoreTriggers and
// CommitCount.
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "move/AccessMover.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// The order here fixes the case numbers in TOpOptions::Parse: pop is 0, push 1, on 2, off 3. A
// word moved or inserted here needs its case moved too.
constexpr std::array<std::string_view, 4> kFlagWords = {"pop", "push", "on", "off"};

}  // namespace

void TOpOptions::Parse(int32_t index, TOptionKind kind) {
  Index = index;
  Pop = false;
  Push = false;
  // Stays empty for a pop, whose value comes from the stack when it executes.
  Value = std::monostate{};

  std::string token;
  ReadToken(token);
  if (kind == TOptionKind::Flag) {
    switch (MatchWord(token, kFlagWords)) {
      case 0:
        Pop = true;
        break;
      case 1:
        Push = true;
        Value = ReadRequiredOnOff();
        break;
      case 2:
        Value = true;
        break;
      case 3:
        Value = false;
        break;
      default:
        RaiseExpected(token, "on/off/push/pop");
    }
  } else {
    const std::optional<int32_t> number = ParseInt32(token);
    if (!number) RaiseExpected(token, "number");
    Value = *number;
  }
  ExpectEnd();
}

void TOpOptions::Execute() {
  TRunOptions& options = RunOptions();
  if (Pop) {
    std::vector<bool>& stack = options.OptionStack[Index];
    // back() on an empty vector is undefined, so a pop with no push left to undo ends in this
    // error.
    if (stack.empty()) throw Error("List index out of bounds (-1)");
    options[Index] = stack.back();
    stack.pop_back();
    return;
  }
  // Saved before the overwrite below: with the option on, "push off" stacks true and sets false,
  // and a later "pop" brings true back.
  if (Push) options.OptionStack[Index].push_back(options[Index]);
  if (const bool* flag = std::get_if<bool>(&Value)) {
    options[Index] = *flag;
  } else if (const int32_t* count = std::get_if<int32_t>(&Value)) {
    // Slots created later keep the commit count a new slot starts with.
    TmDB& db = DataModule();
    // Units are numbered from 1, and a number without a unit is passed over.
    for (int32_t n = 1; n <= db.MoveUnitCount(); ++n) {
      if (TMoveUnit* unit = db.FindMoveUnit(n)) unit->Mover->SetCommitCount(*count);
    }
  }
}

}  // namespace tarlic
