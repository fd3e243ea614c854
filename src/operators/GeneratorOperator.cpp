// SyncGenerators.
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// "max" sets the flag; any other token is the offset, 0 when it is no number.
void ApplyOption(const std::string& token, TOpSyncGenerators& op) {
  if (SameText(token, "max")) {
    op.Max = true;
  } else {
    op.Offset = ParseInt32(token).value_or(0);
  }
}

}  // namespace

void TOpSyncGenerators::Parse(int32_t connection) {
  Connection = connection;
  GeneratorNames = ReadRequired("names of generators");
  std::string token;
  if (!ReadToken(token)) return;
  ApplyOption(token, *this);
  if (!ReadToken(token)) return;
  ApplyOption(token, *this);
  // Nothing may follow, not even an empty quoted token: a dropped argument would pass
  // unnoticed.
  ExpectEnd();
}

void TOpSyncGenerators::Execute() {
  DataModule().GetMoveUnit(Connection);
  RaiseNotAvailable("SyncGenerators", Connection);
}

}  // namespace tarlic
