// The packets of one PacketBM moved on several pairs of connections at once. Each worker
// opens its own pair like the script's two connections (the same connect strings), prepares
// the registered query on its own connection, and takes the next packet from one queue;
// each packet is a move of its own with its own transactions. The waiting thread writes the
// packet lines in packet order as the packets end, and one move report with the summed
// counts and every problem. A failure of one packet stops the others at their next row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "move/MoveSettings.h"
#include "operators/PacketCheckpoint.h"
#include "slots/DataModule.h"

namespace tarlic {

struct PacketJob {
  int32_t workers = 2;
  int32_t source = 1;       // the PacketBM's own connection
  int32_t destination = 2;  // the other one
  // The registered query: the connection that prepared it and its text.
  int32_t queryConnection = 1;
  std::string querySql;
  TMoveTable table;                              // the destination table as the server knows it
  std::string tableLabel;                        // as the log and the checkpoint name it
  const PacketCheckpoint* checkpoint = nullptr;  // none: packets are not recorded
  std::vector<PacketRange> plan;
  TMoveSettings settings;
};

// Moves the packets of `job.plan` not done yet; raises the first failure after the report.
void MovePacketsInParallel(const PacketJob& job);

}  // namespace tarlic
