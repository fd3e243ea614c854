// Where a move writes: the destination table's name as the server knows it, and the mover of
// the source slot readied for that table. Shared by BatchMove and PacketBM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "slots/DataModule.h"

namespace tarlic {

class TDBMove;

struct TTableName {
  std::string TableName;  // with "TB_" in front when the name was an Oracle view
  std::string Schema;     // empty on servers without schemas
  std::string FullName;   // schema.table, or the table alone when there is no schema
  // The schema is the connection's current one, as the server spells it (the script named
  // none).
  bool CurrentSchema = false;
};

// Resolves a table name written in a script on connection `connection`: a "schema.table"
// name keeps its schema; otherwise the connection's current schema is used, as the server
// spells it. A view standing in for a table is replaced by its "TB_" table.
TTableName ResolveTableName(const std::string& name, int32_t connection);

// The table of connection `connection` that `table` names, as the server's catalogue holds
// it (spelt exactly so, else the one table matching in any letter case): `sql` names it as
// the server reads it — as the script wrote it where the server reads that as the
// catalogue's name, else quoted — and `catalog` is the name the catalogue queries find it
// by. None when the catalogue does not hold it.
std::optional<TMoveTable> FindTableOnServer(const TTableName& table, int32_t connection);
// The same, a table the catalogue does not hold keeping the resolved name in both, for the
// server to report.
TMoveTable TableAsServerKnowsIt(const TTableName& table, int32_t connection);

// The data module's PrepareMove, failing with a message that names the destination
// connection when that connection is not open (there is no table to move into).
TDBMove& PrepareMover(int32_t sourceConnection, int32_t destConnection, const TMoveTable& table);

// A statement's move from connection `sourceConnection` into the table `name` (as the script
// writes it) of the other connection: `table` gets the name resolved, with its schema (the
// rows must not land in the same-named table of the current schema), and the source slot's
// mover is readied for that table.
TDBMove& MoverInto(const std::string& name, int32_t sourceConnection, TTableName& table);

}  // namespace tarlic
