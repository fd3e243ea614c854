#include "move/AccessMover.h"

#include "dataset/CustomConnection.h"
#include "dataset/DataSet.h"
#include "drivers/DriverRegistry.h"

namespace tarlic {

void TDBAMove::Prepare() {
  DestAccess = Destination() ? FindAccessClass(*Destination()) : nullptr;
  NamedParams = DestAccess && DestAccess->Capabilities(nullptr).Contains(acNamedParams);
  TDBMove::Prepare();
}

void TDBAMove::PrepareParams(TUpdateRec& rec) {
  if (!DestAccess || rec.SQL.empty()) return TDBMove::PrepareParams(rec);
  std::unique_ptr<TDataSet> cmd = DestAccess->CreateDataSet(Destination(), dkCursor);
  // An access class that makes no command datasets (the generic one) would run nothing and
  // report 0 rows for every write: such a destination writes through its provider instead.
  if (!cmd) return TDBMove::PrepareParams(rec);
  try {
    DestAccess->SetCommandText(cmd.get(), rec.SQL);
    rec.Params = DestAccess->GetParams(cmd.get());
    if (!rec.Params) {
      cmd.reset();
      return TDBMove::PrepareParams(rec);
    }
    TDBMove::PrepareParams(rec);
    DestAccess->Prepare(cmd.get());
    // Prepared here whatever the family does, so that a statement the server refuses (a
    // mistyped extra condition, a column it cannot take) ends the move before the first row
    // instead of failing once per row.
    if (!cmd->Prepared()) cmd->Prepare();
    rec.Statement = cmd->DirectStatement();
  } catch (...) {
    rec.Params = nullptr;
    rec.Statement = nullptr;
    throw;  // the command goes with `cmd`
  }
  rec.Command = std::move(cmd);
}

int64_t TDBAMove::ExecuteUpdate(TUpdateRec& rec) {
  if (DestAccess && rec.Command) return DestAccess->Execute(rec.Command.get());
  return TDBMove::ExecuteUpdate(rec);
}

bool TDBAMove::NativeBatch() {
  return DestAccess && DestAccess->BatchesNatively(Destination());
}

size_t TDBAMove::AppendBatchRows() {
  return DestAccess ? DestAccess->AppendBatchRows(Destination()) : 0;
}

bool TDBAMove::Savepoints() {
  const TCustomConnection* connection = Destination() ? Destination()->Connection() : nullptr;
  if (!connection || !connection->Connected()) return false;
  const driver::DriverEntry* entry = driver::FindDriver(connection->Driver().protocol());
  if (entry && entry->can.savepoints) return true;
  // Through ODBC, the servers whose SAVEPOINT statements are the standard ones and whose
  // drivers leave them alone (PostgreSQL's wraps each statement in savepoints of its own,
  // which take ours with them).
  const TServerKind kind = connection->Driver().serverKind();
  return kind == skMySQL || kind == skSQLite;
}

bool TDBAMove::InTransaction() {
  if (!DestAccess || !Provider) return TDBMove::InTransaction();
  return DestAccess->InTransaction(Provider);
}

void TDBAMove::StartTransaction() {
  if (!DestAccess || !Provider) return TDBMove::StartTransaction();
  DestAccess->StartTransaction(Provider);
}

void TDBAMove::EndTransaction(bool commit) {
  if (!DestAccess || !Provider) return TDBMove::EndTransaction(commit);
  DestAccess->EndTransaction(Provider, commit);
}

}  // namespace tarlic
