// BatchMove.
#include "interpreter/Interpreter.h"
#include "move/BatchMover.h"
#include "move/MoveProgress.h"
#include "operators/MoveReport.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"

namespace tarlic {

void TOpBatchMove::Parse(int32_t connection) {
  Connection = connection;
  TableName = ReadRequired("destenation table name");
  FieldMap = ReadRequired("{dest=source} field map");
  const std::string modeWord = ReadRequired("batch mode");
  const int mode = MatchWord(modeWord, BatchModeWords);
  if (mode < 0) RaiseExpected(modeWord, "batch mode");
  BatchMode = BatchModeValues[mode];

  // Up to two on/off words; an absent first one counts as on, an absent second as off. The
  // move stops at the first problem row unless both are off.
  bool first = true;
  bool second = false;
  std::string token;
  bool present = ReadToken(token);
  if (present && ReadOnOff(token, first)) {
    present = ReadToken(token);
    if (present && ReadOnOff(token, second)) present = ReadToken(token);
  }
  AbortOnProblem = first || second;

  // What follows the words is the extra condition. Nothing may come after it: a token that
  // was silently dropped could be a condition meant to narrow an update or a delete.
  if (present) {
    ExtraCondition = token;
    ExpectEnd();
  }
}

void TOpBatchMove::Execute() {
  TTableName table;
  TDBMove& mover = MoverInto(TableName, Connection, table);
  TMoveSettings settings = MoveSettingsOf(BatchMode, AbortOnProblem, FieldMap);
  settings.ExtraCondition = ExtraCondition;
  SetMoveLabel(table.FullName, 0);
  RunMove(mover, settings);
}

}  // namespace tarlic
