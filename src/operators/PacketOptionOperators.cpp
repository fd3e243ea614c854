// Checkpoint and Workers: how PacketBM records and spreads its packets.
#include <optional>
#include <string>

#include "interpreter/Interpreter.h"
#include "operators/ArgumentParsing.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "util/Strings.h"

namespace tarlic {

void TOpCheckpoint::Parse() {
  TableName = ReadRequired("checkpoint table name");
  // "off" in any letter case becomes the empty name, which PacketBM takes as no checkpoint.
  if (SameText(TableName, "off")) TableName.clear();
  ExpectEnd();
}

// Only stores the name; the table is looked up or created when a PacketBM runs.
void TOpCheckpoint::Execute() {
  CurrentSession().CheckpointTable = TableName;
  if (ResultOn())
    WriteLog(TableName.empty() ? "Packets are not recorded"
                               : "Packets are recorded in " + TableName);
}

void TOpWorkers::Parse() {
  std::string token;
  ReadToken(token);
  const std::optional<int32_t> count = ParseInt32(token);
  // Text that is no number, 0 and negatives are refused; 1 moves the packets one after another.
  if (!count || *count < 1) RaiseExpected(token, "number of workers (1 or more)");
  Count = *count;
  ExpectEnd();
}

void TOpWorkers::Execute() {
  // Whether the connections allow several workers is checked by each PacketBM, in ParallelWorkers.
  CurrentSession().Workers = Count;
  if (ResultOn()) WriteLog("Packets are moved by " + std::to_string(Count) + " workers");
}

}  // namespace tarlic
