// A connection slot: its connection and datasets, opened and freed together, and the
// general operations the operators run on it.
#include "access/AccessClass.h"
#include "access/HidePasswords.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/AccessMover.h"
#include "slots/DataModule.h"
#include "util/Messages.h"

namespace tarlic {

namespace {

// Opens the connection; a failure's message is passed on with the passwords of the string
// masked, since a driver may quote the database part, which holds them when the string's
// properties do not stand behind a "?".
bool OpenConnection(const std::string& connectString, const std::optional<TLogin>& login,
                    TDBAccessClass& access, std::unique_ptr<TCustomConnection>& connection) {
  // Each type is caught apart so that a masked error is thrown again with the same class and
  // details as the original.
  try {
    return CreateAccessConnection(connectString, access, connection, login);
  } catch (const DatabaseError& e) {
    const std::string shown = HidePasswordsIn(e.what(), connectString);
    // When nothing was masked, the bare throw passes on the original object; a new one is built
    // only when the text changed.
    if (shown == e.what()) throw;
    throw DatabaseError(shown, e.sqlState(), e.code());
  } catch (const ConversionError& e) {
    const std::string shown = HidePasswordsIn(e.what(), connectString);
    if (shown == e.what()) throw;
    throw ConversionError(shown);
  } catch (const Error& e) {
    const std::string shown = HidePasswordsIn(e.what(), connectString);
    if (shown == e.what()) throw;
    // Once masked, a type derived from Error that reaches this clause becomes a plain Error.
    throw Error(shown);
  }
}

std::unique_ptr<TDBAMove> NewMover() {
  auto mover = std::make_unique<TDBAMove>();
  mover->SetCommitCount(100);
  mover->SetUseSQL(true);
  return mover;
}

}  // namespace

TMoveUnit::TMoveUnit() : Mover(NewMover()) {}

// The owner is only pointed to, and Disconnect calls it while a destination dataset exists, so it
// must outlive the slot's last Disconnect.
TMoveUnit::TMoveUnit(TmDB& owner) : Mover(NewMover()), owner_(&owner) {}

TMoveUnit::~TMoveUnit() {
  Disconnect();
}

void TMoveUnit::Connect(const std::string& connectString, const std::optional<TLogin>& login) {
  Disconnect();
  TDBAccessClass access = nullptr;
  std::unique_ptr<TCustomConnection> connection;
  if (!OpenConnection(connectString, login, access, connection))
    throw Error(messages::CannotOpenConnection(HidePasswords(connectString)));
  // The datasets are made before any field is set, so that a failure leaves the slot not
  // connected rather than half connected.
  std::unique_ptr<TDataSet> toolQuery = access->CreateDataSet(connection.get(), dkQuery);
  std::unique_ptr<TDataSet> sourceData = access->CreateDataSet(connection.get(), dkCursor);
  std::unique_ptr<TDataSet> destData = access->CreateDataSet(connection.get(), dkCursor);
  if (!toolQuery || !sourceData || !destData)
    throw Error(std::string(access->ClassName()) + " made no datasets for \"" +
                HidePasswords(connectString) + "\"");

  Access = access;
  Connection = std::move(connection);
  ToolQuery = std::move(toolQuery);
  SourceData = std::move(sourceData);
  // Select opens it, and so reads its first row, before the mover takes it.
  SourceData->SetKeepsUnreadableRows(true);
  Mover->SetSource(SourceData.get());
  DestData = std::move(destData);
  connectString_ = connectString;
  login_ = login;
}

void TMoveUnit::Disconnect() {
  SourceData.reset();
  if (DestData) {
    if (owner_) owner_->ForgetDestination(DestData.get());
    if (Mover) Mover->ForgetDestination(DestData.get());
    DestData.reset();
  }
  if (Mover) Mover->SetSource(nullptr);
  ToolQuery.reset();
  Connection.reset();
  Access = nullptr;
  connectString_.clear();
  login_.reset();
}

TServerKind TMoveUnit::ServerKind() const {
  if (!Access) return skUnknown;
  return Access->GetServerKind(Connection.get());
}

// The result says only whether the slot was connected, not how the access class fared.
bool TMoveUnit::StartTransaction() {
  if (!Access) return false;
  Access->StartTransaction(Connection.get());
  return true;
}

bool TMoveUnit::EndTransaction(bool commit) {
  if (!Access) return false;
  Access->EndTransaction(Connection.get(), commit);
  return true;
}

int64_t TMoveUnit::ExecSQL(const std::string& sql) {
  // Stored before the check and the run, so the text can still be read after a failure.
  LastSQL = sql;
  if (!ToolQuery) return 0;
  return Access->ExecuteStatement(ToolQuery.get(), sql, nullptr, nullptr);
}

// All callers share ToolQuery: the next OpenQuery closes the rows handed out here, so a caller
// must finish reading first. The slot keeps ownership of the dataset, and `dataSet` is left
// untouched when the result is false.
bool TMoveUnit::OpenQuery(const std::string& sql, TDataSet*& dataSet) {
  if (!ToolQuery) return false;
  ToolQuery->Close();
  // Parameters of the previous text are dropped before the new one is set; an access class may
  // give no list, hence the null check.
  if (TParams* params = Access->GetParams(ToolQuery.get())) params->Clear();
  Access->SetCommandText(ToolQuery.get(), sql);
  ToolQuery->Open();
  dataSet = ToolQuery.get();
  return true;
}

// The dataset object stays the same, only its text changes, so the pointer held by the mover
// remains valid.
void TMoveUnit::SetSelect(const std::string& sql) {
  if (!SourceData) return;
  SourceData->Close();
  Access->SetCommandText(SourceData.get(), sql);
  SourceData->Open();
}

// Makes a dataset of its own instead of using ToolQuery, so later OpenQuery calls do not disturb
// it. The caller owns it and must release it before the connection goes; null means not connected
// or no dataset made.
std::unique_ptr<TDataSet> TMoveUnit::PrepareQuery(const std::string& sql) {
  if (!Connection) return nullptr;
  std::unique_ptr<TDataSet> query = Access->CreateDataSet(Connection.get(), dkQuery);
  if (!query) return nullptr;
  Access->SetCommandText(query.get(), sql);
  Access->Prepare(query.get());
  return query;
}

}  // namespace tarlic
