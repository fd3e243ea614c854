// PrepareSelect, UnprepareSelect and PacketBM.
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/dmDB.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

[[noreturn]] void RaisePositioned(std::string_view text) {
  std::string message(text);
  message += ". Line: " + std::to_string(CurLine() + 1) + ". Char: " + std::to_string(CurChar());
  throw Error(message);
}

}  // namespace

void TOpPrepareSelect::Parse(int32_t connection) {
  Connection = connection;
  Identifier = ReadRequired("sql identifier");
  SQL = ReadRequired("text of sql query");
  ExpectEnd();
}

void TOpPrepareSelect::Execute() {
  DataModule().GetMoveUnit(Connection);
  RaiseNotAvailable("PrepareSelect", Connection);
}

void TOpUnprepareSelect::Parse() {
  Identifiers = ReadRequired("sql identifier");
  ExpectEnd();
}

void TOpUnprepareSelect::Execute() {
  TPreparedQueries& queries = DataModule().PreparedQueries;
  // Identifiers that are not registered are passed over.
  for (const std::string& name : SplitCommaList(Identifiers)) queries.Remove(name);
}

void TOpPacketBM::Parse(int32_t connection) {
  Connection = connection;
  Identifier = ReadRequired("sql identifier");
  SourceTableName = ReadRequired("table name");
  KeyFieldName = ReadRequired("key field name");

  std::string token;
  ReadToken(token);
  // A size of 0 is refused here too: the packets are counted by dividing by it.
  const std::optional<int32_t> size = ParseInt32(token);
  if (!size || *size <= 0) RaisePositioned("Invalid packet size");
  PacketSize = *size;

  TableName = ReadRequired("destination table name");
  FieldMap = ReadRequired("field map");

  token.clear();
  ReadToken(token);
  const int mode = MatchWord(token, BatchModeWords);
  if (mode < 0) RaisePositioned("Batch mode expected");
  BatchMode = BatchModeValues[mode];

  Flag1 = ReadRequiredOnOff();
  Flag2 = ReadRequiredOnOff();
  ExpectEnd();
}

void TOpPacketBM::Execute() {
  TmDB& db = DataModule();
  db.GetMoveUnit(OtherConnection(Connection));  // the destination table is looked up there
  db.GetMoveUnit(Connection);
  RaiseNotAvailable("PacketBM", Connection);
}

}  // namespace tarlic
