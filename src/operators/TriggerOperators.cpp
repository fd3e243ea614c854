// Unactivate, Activate, Constraint and the end-of-run restore.
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Kind words, then the table name, which is kept in upper case.
std::string ReadKindsAndTable(TTriggerKinds& kinds) {
  const std::string name = ReadTriggerKinds(kinds);
  if (name.empty()) RaiseExpected({}, "table name");
  ExpectEnd();
  return UpperCase(name);
}

}  // namespace

void TOpUnactivate::Parse(int32_t connection) {
  Connection = connection;
  TableName = ReadKindsAndTable(Kinds);
}

void TOpUnactivate::Execute() {
  DataModule().GetMoveUnit(Connection);
  RaiseNotAvailable("Unactivate", Connection);
}

void TOpActivate::Parse(int32_t connection) {
  Connection = connection;
  TableName = ReadKindsAndTable(Kinds);
}

void TOpActivate::Execute() {
  DataModule().GetMoveUnit(Connection);
  RaiseNotAvailable("Activate", Connection);
}

void TOpConstraint::Parse(int32_t connection) {
  Connection = connection;
  ConstraintName = ReadRequired("Constraint name");
  SwitchOn = ReadRequiredOnOff();
  ExpectEnd();
}

void TOpConstraint::Execute() {
  DataModule().GetMoveUnit(Connection);
  RaiseNotAvailable("Constraint", Connection);
}

void RestoreSwitchedState() {
  // Triggers switched off by Unactivate (while RestoreTriggers is on), then the constraints
  // the slots still record as switched off, are switched on again here. Neither can be
  // switched off before the trigger catalogue and the constraint statements are built in, so
  // there is nothing to restore yet.
}

}  // namespace tarlic
