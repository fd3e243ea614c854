// The keyword table: operator numbers 0 to 40. The classes and their Parse arguments are
// chosen by CreateOperatorByNumber with the same numbers.
#include <array>
#include <string_view>

#include "interpreter/Interpreter.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr std::array<std::string_view, 41> kKeywords = {
    "",  // 0: the empty operator
    "Connect1",
    "Connect2",
    "Select1",
    "Select2",
    "BatchMove1",
    "BatchMove2",
    "Execute1",
    "Execute2",
    "In",
    "Out",
    "Echo",
    "Result",
    "Error",
    "BreakOnError",
    "StartTransaction1",
    "StartTransaction2",
    "Commit1",
    "Commit2",
    "Define",
    "Unactivate1",
    "Unactivate2",
    "Activate1",
    "Activate2",
    "SyncGenerators1",
    "SyncGenerators2",
    "WaitOnExit",
    "PrepareSelect1",
    "PrepareSelect2",
    "UnprepareSelect",
    "PacketBM1",
    "PacketBM2",
    "CommitCount",
    "ForceWrites1",
    "ForceWrites2",
    "RestoreTriggers",
    "Test1",
    "Test2",
    "Req",
    "Constraint1",
    "Constraint2",
};

}  // namespace

int FindKeyword(std::string_view token) {
  for (size_t i = 0; i < kKeywords.size(); ++i) {
    if (SameText(token, kKeywords[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tarlic
