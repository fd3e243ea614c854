// The table of the destination where PacketBM records its packets while Checkpoint is on:
// a row per packet of a prepared query into a destination table, with its key range and
// whether it is done. The plan of packets is recorded before the first one moves and is
// kept by the runs that follow, so that a run resumed after a failure moves exactly the
// packets that were not done, with the same ranges, even where rows were added since: a
// packet's rows and its "done" commit in one transaction, so a packet is either moved and
// recorded or not moved at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarlic {

class Dialect;
class TMoveUnit;

struct PacketRange {
  int64_t key1 = 0;  // the packet takes the keys above key1 ...
  int64_t key2 = 0;  // ... and up to key2
  bool done = false;
};

class PacketCheckpoint {
 public:
  // The checkpoint table `tableName` on connection `connection` (created when missing), for
  // the packets of the prepared query `identifier` into `destTable`.
  PacketCheckpoint(int32_t connection, const std::string& tableName, const std::string& identifier,
                   const std::string& destTable);

  // The same checkpoint, written through `unit` (a connection to the same database).
  PacketCheckpoint(const PacketCheckpoint& like, TMoveUnit& unit);

  const std::string& Name() const { return name_; }
  // The packets recorded for this query and table, in key order; none before the first run.
  std::vector<PacketRange> Recorded();
  // Records `plan`, none of it done, in a transaction of its own.
  void RecordPlan(const std::vector<PacketRange>& plan);
  // Records the packet as done: run inside the transaction that moved its rows, as the
  // move's last step, so that both commit or neither does.
  void MarkDone(const PacketRange& packet);

 private:
  // A column of the table, as every statement names it.
  std::string Column(const char* name) const;
  // " where ..." for the rows of this query and destination table.
  std::string Where() const;

  TMoveUnit& unit_;
  const Dialect& dialect_;
  std::string name_;        // as the script wrote it
  std::string sql_;         // the table as the server reads it
  std::string identifier_;  // the query's identifier, as a literal
  std::string destTable_;   // the destination table, as a literal
};

}  // namespace tarlic
