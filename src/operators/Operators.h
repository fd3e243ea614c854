// The script statements: one operator class per statement group. An operator lives for
// one statement: created, Parse once (reading its arguments through ReadToken), Execute
// once, released. Parse never touches a database and never writes to the log.
#pragma once

#include <memory>

namespace tarlic {

class TOperator {
 public:
  virtual ~TOperator() = default;
  virtual void Execute() {}
};

// Creates the operator class of keyword-table entry `number` (0..40) and calls its Parse
// with the entry's argument (connection number, option index and kind, or nothing).
// Parse failures propagate as exceptions.
std::unique_ptr<TOperator> CreateOperatorByNumber(int number);

// The run loop's empty-statement step: rolls back the transactions of slots 1 and 2,
// swallowing every failure and writing nothing.
void RollbackOpenTransactions();

// The run loop's restore step: switches on again what the script left switched off
// (triggers while RestoreTriggers is on, then constraints). Failures propagate.
void RestoreSwitchedState();

}  // namespace tarlic
