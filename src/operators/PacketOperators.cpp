// PrepareSelect, UnprepareSelect and PacketBM.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "move/BatchMover.h"
#include "move/MoveProgress.h"
#include "operators/MoveReport.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "operators/PacketCheckpoint.h"
#include "operators/PacketWorkers.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"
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
      : mover_(mover), query_(query), saved_(mover.Source()) {
    mover_.SetSource(&query_);
  }
  ~PacketSourceScope() {
    mover_.SetSource(saved_);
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

// The values the key's column type holds: the first packet starts at the smallest and the
// last ends at the largest, so that a row added during the move, or a key of any width,
// still falls inside a packet. A 64-bit range starts one above the smallest value: Firebird's
// index scan for "ID > -9223372036854775808" skips every negative key.
struct KeyRange {
  int64_t min;
  int64_t max;
};

KeyRange RangeOfKeyType(const TField& key) {
  switch (key.DataSize()) {
    case 2:
      return {INT16_MIN, INT16_MAX};
    case 4:
      return {INT32_MIN, INT32_MAX};
    default:
      return {INT64_MIN + 1, INT64_MAX};
  }
}

// The packet boundaries of `packetSize` over the keys in key order: the last key of every
// packet but the final one, which keeps at least one row. `rowCount` gets the number of keys
// and `range` the open ends of the key's type.
std::vector<int64_t> ReadBoundaries(TMoveUnit& unit, const std::string& sql, int32_t packetSize,
                                    int64_t& rowCount, KeyRange& range) {
  std::vector<int64_t> boundaries;
  rowCount = 0;
  range = {INT32_MIN, INT32_MAX};
  TDataSet* keys = nullptr;
  if (!unit.OpenQuery(sql, keys)) return boundaries;
  try {
    const TField& field = keys->Fields(0);
    range = RangeOfKeyType(field);
    // A key at a multiple of the packet size is a boundary only when another row follows.
    bool pending = false;
    int64_t candidate = 0;
    for (; !keys->Eof(); keys->Next()) {
      if (pending) {
        boundaries.push_back(candidate);
        pending = false;
      }
      const int64_t key = field.AsInteger();
      // A packet takes the keys above its Key1, so a row whose key is not above the first
      // packet's Key1 would be in no packet.
      if (rowCount == 0 && key <= range.min)
        throw Error("Key value " + std::to_string(key) + " of field " + field.FieldName() +
                    " is not above " + std::to_string(range.min) +
                    ", where the first packet starts: no packet (Key1, Key2] can take it");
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

// The column of `table` (SQL text) that `key` names: spelt exactly so, else the one column
// matching in any case of ASCII letters; empty when there is none or no telling.
std::string KeyColumn(TMoveUnit& unit, const std::string& table, const std::string& key) {
  TDataSet* columns = nullptr;
  if (!unit.OpenQuery("select * from " + table + " where (1 = 2)", columns)) return {};
  std::string found;
  int matches = 0;
  for (int i = 0; i < columns->FieldCount(); ++i) {
    const std::string name = columns->Fields(i).FieldName();
    if (name == key) {
      found = name;
      matches = 1;
      break;
    }
    if (SameText(name, key)) {
      found = name;
      ++matches;
    }
  }
  columns->Close();
  return matches == 1 ? found : std::string();
}

// "select KEY from TABLE order by KEY" on the source, its table and key named as the
// source's server reads them (found in its catalogue as a move's destination is); a table
// or key the catalogue does not hold goes as written, for the server to report.
std::string KeyQuery(int32_t connection, const std::string& table, const std::string& key) {
  std::string tableSql = table;
  std::string keySql = key;
  TMoveUnit& unit = DataModule().GetMoveUnit(connection);
  if (unit.Connected()) {
    TTableName name;
    const auto dot = table.find('.');
    name.TableName = dot == std::string::npos ? table : table.substr(dot + 1);
    if (dot != std::string::npos) name.Schema = table.substr(0, dot);
    name.FullName = table;
    if (const std::optional<TMoveTable> found = FindTableOnServer(name, connection)) {
      tableSql = found->sql;
      const std::string column = KeyColumn(unit, tableSql, key);
      const NameRules& rules = DialectOf(unit).Names();
      if (!column.empty() && !ReadsUnquotedAs(rules, key, column))
        keySql = QuoteName(rules, column);
    }
  }
  return "select " + keySql + " from " + tableSql + " order by " + keySql;
}

// How many workers move the packets: the Workers setting, checked against what parallel
// packets need. One where the destination takes one writer at a time (SQLite).
int32_t ParallelWorkers(int32_t destination) {
  const int32_t workers = CurrentSession().Workers;
  if (workers <= 1) return 1;
  // One transaction cannot span the workers' connections.
  for (const int32_t n : {1, 2})
    if (TransactionDepth(n) > 0)
      throw Error("Workers " + std::to_string(workers) + ": connection " + std::to_string(n) +
                  " is inside the script's transaction, which the workers' connections cannot "
                  "share");
  TMoveUnit& dest = DataModule().GetMoveUnit(destination);
  if (dest.ServerKind() == skSQLite) {
    WriteLog("Workers " + std::to_string(workers) +
             ": SQLite takes one writer at a time, the packets go one after another");
    return 1;
  }
  return workers;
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
  db.PreparedQueries.Add(Identifier, std::move(query), Connection, SQL);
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
  TTableName table;
  TDBMove& mover = MoverInto(TableName, Connection, table);

  TDataSet* query = db.PreparedQueries.Find(Identifier);
  if (!query) {
    WriteLog("Not found query by name \"" + Identifier + "\"");
    return;
  }
  PacketSourceScope scope(mover, *query);

  int64_t rowCount = 0;
  KeyRange range{};
  const std::vector<int64_t> boundaries = ReadBoundaries(
      db.GetMoveUnit(Connection), KeyQuery(Connection, SourceTableName, KeyFieldName), PacketSize,
      rowCount, range);
  WriteLog("Query size (approximatly): " + std::to_string(rowCount));

  TMoveSettings settings = MoveSettingsOf(BatchMode, Flag1 || Flag2, FieldMap);
  // A mirroring move of a packet compares with, and so deletes from, the destination rows
  // of the packet's key range alone.
  settings.RangeField = KeyFieldName;

  std::vector<PacketRange> plan;
  for (size_t j = 0; j <= boundaries.size(); ++j)
    plan.push_back({j == 0 ? range.min : boundaries[j - 1],
                    j == boundaries.size() ? range.max : boundaries[j], false});

  std::optional<PacketCheckpoint> checkpoint;
  if (const std::string& name = CurrentSession().CheckpointTable; !name.empty()) {
    // A packet that commits with its record cannot be part of a longer transaction.
    if (TransactionDepth(destination) > 0)
      throw Error("Checkpoint " + name + ": a packet is a transaction of its own, and connection " +
                  std::to_string(destination) + " is inside the script's transaction");
    checkpoint.emplace(destination, name, Identifier, table.FullName);
    // A run that resumes keeps the packets of the run it resumes, rows added since or not.
    if (std::vector<PacketRange> recorded = checkpoint->Recorded(); !recorded.empty()) {
      plan = std::move(recorded);
    } else {
      checkpoint->RecordPlan(plan);
    }
    size_t done = 0;
    for (const PacketRange& packet : plan) done += packet.done ? 1 : 0;
    WriteLog(Format("Checkpoint %s: %d of %d packets done before, skipped", name.c_str(),
                    static_cast<int>(done), static_cast<int>(plan.size())));
  }

  if (const int32_t workers = ParallelWorkers(destination); workers > 1) {
    const TPreparedQueries::Origin* origin = db.PreparedQueries.OriginOf(Identifier);
    PacketJob job;
    job.workers = workers;
    job.source = Connection;
    job.destination = destination;
    job.queryConnection = origin ? origin->connection : Connection;
    job.querySql = origin ? origin->sql : std::string();
    job.table = TableAsServerKnowsIt(table, destination);
    job.tableLabel = table.FullName;
    job.checkpoint = checkpoint ? &*checkpoint : nullptr;
    job.plan = std::move(plan);
    job.settings = settings;
    SetMoveLabel(table.FullName, 0);
    MovePacketsInParallel(job);
    return;
  }

  static const std::vector<std::string> kKeyNames = {"Key1", "Key2"};
  std::vector<Value> keys(2);
  for (size_t j = 1; j <= plan.size(); ++j) {
    const PacketRange& packet = plan[j - 1];
    if (packet.done) continue;
    keys[0].setInt(packet.key1);
    keys[1].setInt(packet.key2);
    db.SetParams(query, kKeyNames, keys);
    WriteLog(Format("BatchMove %d (%lld, %lld)", static_cast<int>(j),
                    static_cast<long long>(packet.key1), static_cast<long long>(packet.key2)));
    // Each packet reports, and adds to the warnings, only its own problem rows; problems
    // carried over from earlier packets would be counted again at every later one.
    mover.ClearProblems();
    SetMoveLabel(table.FullName, static_cast<int32_t>(j));
    TMoveSettings packetSettings = settings;
    packetSettings.RangeLow = packet.key1;
    packetSettings.RangeHigh = packet.key2;
    if (checkpoint) packetSettings.LastStepInTransaction = [&] { checkpoint->MarkDone(packet); };
    RunMove(mover, std::move(packetSettings));
  }
}

}  // namespace tarlic
