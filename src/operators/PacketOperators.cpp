// PrepareSelect, UnprepareSelect and PacketBM.
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "move/zvDBMove.h"
#include "operators/MoveReport.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/dmDB.h"
#include "util/Format.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

[[noreturn]] void RaisePositioned(std::string_view text) {
  std::string message(text);
  message += ". Line: " + std::to_string(CurLine() + 1) + ". Char: " + std::to_string(CurChar());
  throw Error(message);
}

// Gives the mover its own source back however the packets end, and closes the registered
// query: left open after a failed packet, the next PacketBM would read on from its old
// cursor instead of running it with new keys.
class PacketSourceScope {
 public:
  PacketSourceScope(TDBMove& mover, TDataSet& query)
      : mover_(mover), query_(query), saved_(mover.Source) {
    mover_.Source = &query_;
  }
  ~PacketSourceScope() {
    mover_.Source = saved_;
    Close(&query_);
  }
  PacketSourceScope(const PacketSourceScope&) = delete;
  PacketSourceScope& operator=(const PacketSourceScope&) = delete;

 private:
  static void Close(TDataSet* dataSet) {
    try {
      dataSet->Close();
    } catch (...) {
    }
  }

  TDBMove& mover_;
  TDataSet& query_;
  TDataSet* saved_;
};

int32_t KeyAsInt32(const TField& key) {
  const int64_t value = key.AsInteger();
  if (value < INT32_MIN || value > INT32_MAX)
    throw ConversionError("Key value " + std::to_string(value) + " of field " + key.FieldName() +
                          " does not fit a 32-bit integer");
  return static_cast<int32_t>(value);
}

// The packet boundaries of `packetSize` over the keys in key order: the last key of every
// packet but the final one, which keeps at least one row. `rowCount` gets the number of keys.
// Every key is read as a 32-bit integer: one outside that range would lie outside every
// packet's key range and never be moved.
std::vector<int32_t> ReadBoundaries(TMoveUnit& unit, const std::string& sql, int32_t packetSize,
                                    int64_t& rowCount) {
  std::vector<int32_t> boundaries;
  rowCount = 0;
  TDataSet* keys = nullptr;
  if (!unit.OpenQuery(sql, keys)) return boundaries;
  try {
    // A key at a multiple of the packet size is a boundary only when another row follows.
    bool pending = false;
    int32_t candidate = 0;
    for (; !keys->Eof(); keys->Next()) {
      if (pending) {
        boundaries.push_back(candidate);
        pending = false;
      }
      const int32_t key = KeyAsInt32(keys->Fields(0));
      if (++rowCount % packetSize == 0) {
        candidate = key;
        pending = true;
      }
    }
    keys->Close();
  } catch (...) {
    try {
      keys->Close();
    } catch (...) {
    }
    throw;
  }
  return boundaries;
}

}  // namespace

void TOpPrepareSelect::Parse(int32_t connection) {
  Connection = connection;
  Identifier = ReadRequired("sql identifier");
  SQL = ReadRequired("text of sql query");
  ExpectEnd();
}

void TOpPrepareSelect::Execute() {
  TmDB& db = DataModule();
  std::unique_ptr<TDataSet> query = db.GetMoveUnit(Connection).PrepareQuery(SQL);
  // Registered without a dataset, the query would only fail later, in a PacketBM that
  // cannot say why.
  if (!query)
    throw Error("Connection " + std::to_string(Connection) +
                " is not connected: cannot prepare \"" + Identifier + "\"");
  db.PreparedQueries.Add(Identifier, std::move(query));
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
  const int32_t destination = OtherConnection(Connection);
  // The full name, as BatchMove uses it: a schema written in the script must not be lost.
  const TTableName table = ResolveTableName(TableName, destination);
  TDBMove& mover = PrepareMover(Connection, destination, table.FullName);

  TDataSet* query = db.PreparedQueries.Find(Identifier);
  if (!query) {
    WriteLog("Not found query by name \"" + Identifier + "\"");
    return;
  }
  PacketSourceScope scope(mover, *query);

  int64_t rowCount = 0;
  const std::vector<int32_t> boundaries = ReadBoundaries(
      db.GetMoveUnit(Connection),
      "select " + KeyFieldName + " from " + SourceTableName + " order by " + KeyFieldName,
      PacketSize, rowCount);
  WriteLog("Query size (approximatly): " + std::to_string(rowCount));

  mover.BatchMode = BatchMode;
  mover.AbortOnProblem = Flag1 || Flag2;
  mover.FieldMap = SplitCommaList(FieldMap);

  static const std::vector<std::string> kKeyNames = {"Key1", "Key2"};
  std::vector<Value> keys(2);
  const size_t packets = boundaries.size() + 1;
  for (size_t j = 1; j <= packets; ++j) {
    const int32_t key1 = j == 1 ? INT32_MIN : boundaries[j - 2];
    const int32_t key2 = j == packets ? INT32_MAX : boundaries[j - 1];
    keys[0].setInt(key1);
    keys[1].setInt(key2);
    db.SetParams(query, kKeyNames, keys);
    WriteLog(Format("BatchMove %d (%d, %d)", static_cast<int>(j), key1, key2));
    // Each packet reports, and adds to the warnings, only its own problem rows; problems
    // carried over from earlier packets would be counted again at every later one.
    mover.Problems.clear();
    RunMove(mover);
  }
}

}  // namespace tarlic
