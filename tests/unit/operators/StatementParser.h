// Reads statement texts through the real script reader and creates their operators, the way
// the run loop does. Every helper works in the current session (use a SessionScope).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "operators/Operators.h"

namespace tarlic::test {

// The operator of `statement` ("\n" separates its lines), parsed; parse failures propagate.
std::unique_ptr<TOperator> ParseStatement(const std::string& statement);

// The parse failure's message, or "parsed" when the statement parses.
std::string ParseFailure(const std::string& statement);

// The operator of `statement` as class Op; fails the test when it is another class.
template <class Op>
std::unique_ptr<Op> ParseAs(const std::string& statement) {
  std::unique_ptr<TOperator> op = ParseStatement(statement);
  auto* typed = dynamic_cast<Op*>(op.get());
  if (typed == nullptr) return nullptr;
  op.release();
  return std::unique_ptr<Op>(typed);
}

// Parses and executes `statement`; gives the failure's message, or "" on success.
std::string RunStatement(const std::string& statement);

}  // namespace tarlic::test

namespace tarlic::test {

// Runs `action` with the log going to a fresh file and gives what it wrote to the log.
std::string LogOf(const std::function<void()>& action);

}  // namespace tarlic::test
