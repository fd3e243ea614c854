// Where a move writes: the destination table's name as the server knows it, and the mover of
// the source slot readied for that table. Shared by BatchMove and PacketBM.
#pragma once

#include <cstdint>
#include <string>

namespace tarlic {

class TDBMove;

struct TTableName {
  std::string TableName;  // with "TB_" in front when the name was an Oracle view
  std::string Schema;     // empty on servers without schemas
  std::string FullName;   // schema.table, or the table alone when there is no schema
};

// Resolves a table name written in a script on connection `connection`: a "schema.table"
// name keeps its schema; otherwise the connection's current schema (upper case) is used.
// A view standing in for a table is replaced by its "TB_" table.
TTableName ResolveTableName(const std::string& name, int32_t connection);

// The data module's PrepareMove, failing with a message that names the destination
// connection when that connection is not open (there is no table to move into).
TDBMove& PrepareMover(int32_t sourceConnection, int32_t destConnection,
                      const std::string& tableName);

}  // namespace tarlic
