/*
 * Finds or creates the checkpoint table, then reads and writes the rows of one query and
 * destination table in it. The constructor settles the table's SQL name and both literals once,
 * and every later statement is built from them. Recorded comes first; RecordPlan follows only when
 * it returned nothing, and MarkDone then updates the rows that plan inserted. Creating the table
 * and recording the plan each commit on their own, while MarkDone relies on the transaction its
 * caller has open.
 */
#include "operators/PacketCheckpoint.h"

#include <optional>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/TableSchema.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic {

namespace {

// The table as the script wrote it, each part created as CreatedName makes it: the same text
// names it in every statement that follows.
std::string CreatedTableSql(const Dialect& dialect, const std::string& written) {
  // Only the first dot separates: what precedes it is quoted as written, and the rest, further
  // dots included, goes to CreatedName as one name.
  const auto dot = written.find('.');
  if (dot == std::string::npos) return CreatedName(dialect.Names(), written);
  return dialect.QuoteName(written.substr(0, dot)) + "." +
         CreatedName(dialect.Names(), written.substr(dot + 1));
}

// Commits `unit`'s transaction on success, rolls it back on every other way out.
class OwnTransaction {
 public:
  explicit OwnTransaction(TMoveUnit& unit) : unit_(unit) { unit_.StartTransaction(); }
  ~OwnTransaction() {
    if (open_) {
      // The destructor may run while another exception unwinds, and one escaping from here would
      // end the program.
      try {
        unit_.EndTransaction(false);
      } catch (...) {
      }
    }
  }
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  void Commit() {
    // Cleared first, so that a commit that throws is not followed by a second EndTransaction from
    // the destructor.
    open_ = false;
    unit_.EndTransaction(true);
  }

 private:
  TMoveUnit& unit_;
  bool open_ = true;
};

}  // namespace

// Members initialise in the order the class declares them: unit_ before dialect_, which DialectOf
// takes from it, and dialect_ before the literals it makes.
PacketCheckpoint::PacketCheckpoint(int32_t connection, const std::string& tableName,
                                   const std::string& identifier, const std::string& destTable)
    : unit_(DataModule().GetMoveUnit(connection)),
      dialect_(DialectOf(unit_)),
      name_(tableName),
      identifier_(dialect_.StringLiteral(identifier)),
      destTable_(dialect_.StringLiteral(destTable)) {
  if (!unit_.Connected())
    throw Error("Connection " + std::to_string(connection) +
                " is not connected: no checkpoint table " + tableName);
  if (const std::optional<TMoveTable> found =
          FindTableOnServer(ResolveTableName(tableName, connection), connection)) {
    sql_ = found->sql;
    return;
  }
  sql_ = CreatedTableSql(dialect_, tableName);
  const std::string int64 = dialect_.Int64Type();
  OwnTransaction create(unit_);
  unit_.ExecSQL("create table " + sql_ + " (" + Column("QUERY_ID") + " varchar(100) not null, " +
                Column("DEST_TABLE") + " varchar(250) not null, " + Column("KEY1") + " " + int64 +
                " not null, " + Column("KEY2") + " " + int64 + " not null, " + Column("DONE") +
                " integer not null)");
  create.Commit();
}

// Neither looks up nor creates the table, since the SQL name is copied from `like`. The strings
// are copies, but `unit` is held by reference and must outlive this object.
PacketCheckpoint::PacketCheckpoint(const PacketCheckpoint& like, TMoveUnit& unit)
    : unit_(unit),
      dialect_(like.dialect_),
      name_(like.name_),
      sql_(like.sql_),
      identifier_(like.identifier_),
      destTable_(like.destTable_) {}

std::string PacketCheckpoint::Column(const char* name) const {
  return CreatedName(dialect_.Names(), name);
}

std::string PacketCheckpoint::Where() const {
  return " where " + Column("QUERY_ID") + " = " + identifier_ + " and " + Column("DEST_TABLE") +
         " = " + destTable_;
}

std::vector<PacketRange> PacketCheckpoint::Recorded() {
  std::vector<PacketRange> plan;
  UnitSession session(unit_);
  ForEachRow(session,
             "select " + Column("KEY1") + ", " + Column("KEY2") + ", " + Column("DONE") + " from " +
                 sql_ + Where() + " order by " + Column("KEY1"),
             [&](TDataSet& row) {
               plan.push_back({row.Fields(0).AsInteger(), row.Fields(1).AsInteger(),
                               row.Fields(2).AsInteger() != 0});
             });
  return plan;
}

// One transaction for all rows: if the third of five inserts fails, none stay, and Recorded cannot
// later return a partial plan as the whole. Call it only when Recorded is empty, as a range
// inserted twice would make MarkDone count two rows and throw.
void PacketCheckpoint::RecordPlan(const std::vector<PacketRange>& plan) {
  OwnTransaction record(unit_);
  for (const PacketRange& packet : plan)
    unit_.ExecSQL("insert into " + sql_ + " (" + Column("QUERY_ID") + ", " + Column("DEST_TABLE") +
                  ", " + Column("KEY1") + ", " + Column("KEY2") + ", " + Column("DONE") +
                  ") values (" + identifier_ + ", " + destTable_ + ", " +
                  std::to_string(packet.key1) + ", " + std::to_string(packet.key2) + ", 0)");
  record.Commit();
}

void PacketCheckpoint::MarkDone(const PacketRange& packet) {
  // Both keys must equal the recorded ones, so the packet has to come from the recorded plan, not
  // from boundaries computed anew.
  const int64_t changed =
      unit_.ExecSQL("update " + sql_ + " set " + Column("DONE") + " = 1" + Where() + " and " +
                    Column("KEY1") + " = " + std::to_string(packet.key1) + " and " +
                    Column("KEY2") + " = " + std::to_string(packet.key2));
  // Anything but the one row would leave the packet to be moved again by the next run.
  if (changed != 1)
    throw Error("Checkpoint " + name_ + ": the packet (" + std::to_string(packet.key1) + ", " +
                std::to_string(packet.key2) + "] is recorded " + std::to_string(changed) +
                " times instead of once");
}

}  // namespace tarlic
