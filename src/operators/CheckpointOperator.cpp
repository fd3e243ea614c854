// Checkpoint: where PacketBM records the packets it moved.
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "util/Strings.h"

namespace tarlic {

void TOpCheckpoint::Parse() {
  TableName = ReadRequired("checkpoint table name");
  if (SameText(TableName, "off")) TableName.clear();
  ExpectEnd();
}

void TOpCheckpoint::Execute() {
  CurrentSession().CheckpointTable = TableName;
  if (ResultOn())
    WriteLog(TableName.empty() ? "Packets are not recorded"
                               : "Packets are recorded in " + TableName);
}

}  // namespace tarlic
