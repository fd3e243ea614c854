// What Execute, ExecuteFile and SelectFile share: statements run one by one on a slot, each
// logged as Execute logs its one, and a failure passed on with where it happened in front.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/SqlScriptSplitter.h"

namespace tarlic {

class TMoveUnit;

// The result lines of one statement that ran, while the Result option is on.
void LogExecuted(int64_t rows);

// Runs `statements` in order through the slot's ExecSQL, logging each; stops at the first
// failure, which is raised again with `where(statement)` in front of its message. A stop
// signal ends the run between two statements.
void ExecuteEach(TMoveUnit& unit, const std::vector<ScriptStatement>& statements,
                 const std::function<std::string(const ScriptStatement&)>& where);

// Raises the exception being handled again, of the same class (a server's error keeps its
// code and scope), with `prefix` in front of its message. A stop signal passes unchanged.
[[noreturn]] void RethrowWithPrefix(std::string_view prefix);

}  // namespace tarlic
