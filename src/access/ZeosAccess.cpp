#include "access/ZeosAccess.h"

#include "access/ZProtocols.h"
#include "access/ZdbcUrl.h"
#include "dataset/Errors.h"
#include "drivers/DriverRegistry.h"
#include "util/Messages.h"

namespace tarlic {

namespace {

bool IsZDataSet(const TDataSet* dataSet) {
  return dataSet && dataSet->ClassType()->InheritsFrom(&TZAbstractRODataset::ClassInfo);
}

}  // namespace

TDBAccessClass TZAccess::Class() {
  static const TZAccess instance;
  return &instance;
}

TZConnection* TZAccess::ConnectionOf(TComponent* component) {
  if (auto* connection = dynamic_cast<TZConnection*>(component)) return connection;
  auto* dataSet = dynamic_cast<TDataSet*>(component);
  if (!IsZDataSet(dataSet)) return nullptr;
  return dynamic_cast<TZConnection*>(dataSet->Connection());
}

const TDataSetClass* TZAccess::DataSetClass() const {
  return &TZAbstractRODataset::ClassInfo;
}

TServerKind TZAccess::GetServerKind(TComponent* component) const {
  const TZConnection* connection = ConnectionOf(component);
  if (!connection) return skUnknown;
  // An open connection knows its server. For one not yet open, the driver that serves
  // the protocol tells, unless its server is known only once connected; a protocol that
  // no driver serves cannot be opened and reaches no known server.
  if (connection->Connected()) return connection->Driver().serverKind();
  if (const driver::DriverEntry* d = driver::FindDriver(connection->Protocol))
    return d->KindBeforeConnect();
  return skUnknown;
}

TDataSetKind TZAccess::GetDataSetKind(TDataSet* dataSet) const {
  if (!IsZDataSet(dataSet)) return dkNone;
  const TDataSetClass* c = dataSet->ClassType();
  if (c->InheritsFrom(&TZQuery::ClassInfo)) return dkQuery;
  if (c->InheritsFrom(&TZAbstractTable::ClassInfo)) return dkTable;
  return dkCursor;
}

std::unique_ptr<TDataSet> TZAccess::CreateDataSet(TComponent* component, TDataSetKind kind) const {
  TZConnection* connection = ConnectionOf(component);
  switch (kind) {
    case dkTable:
      return std::make_unique<TZTable>(connection);
    case dkQuery:
      return std::make_unique<TZQuery>(connection);
    case dkCursor:
      return std::make_unique<TZReadOnlyQuery>(connection);
    default:
      return nullptr;
  }
}

std::unique_ptr<TCustomConnection> TZAccess::CreateConnection(
    const std::string& connectString, const std::optional<TLogin>& login) const {
  const std::optional<std::string> protocol = ZdbcProtocol(connectString);
  if (!protocol) return nullptr;
  auto connection = std::make_unique<TZConnection>();
  TZConnection::DriverOpener opener = FindZProtocolDriver(*protocol);
  if (!opener) throw Error(messages::UnknownProtocol(*protocol));
  ZdbcUrl url = ParseZdbcUrl(connectString);
  connection->Protocol = url.protocol;
  connection->HostName = url.host;
  if (url.port != 0) connection->Port = url.port;
  connection->Database = url.database;
  connection->User = login ? login->User : url.user;
  connection->Password = login ? login->Password : url.password;
  connection->Properties = std::move(url.properties);
  connection->TransactIsolationLevel = TZTransactIsolationLevel::tiReadCommitted;
  connection->SetDriverOpener(std::move(opener));
  connection->Open();  // on failure the unique_ptr frees the half-built connection
  return connection;
}

int64_t TZAccess::Execute(TDataSet* dataSet) const {
  if (!IsZDataSet(dataSet)) return TDBAccess::Execute(dataSet);
  return dataSet->ExecSQL();
}

void TZAccess::StartTransaction(TComponent* component) const {
  if (TZConnection* connection = ConnectionOf(component))
    connection->StartTransaction();
  else
    TDBAccess::StartTransaction(component);
}

void TZAccess::EndTransaction(TComponent* component, bool commit) const {
  TZConnection* connection = ConnectionOf(component);
  if (!connection) return TDBAccess::EndTransaction(component, commit);
  if (commit)
    connection->Commit();
  else
    connection->Rollback();
}

bool TZAccess::InTransaction(TComponent* component) const {
  if (TZConnection* connection = ConnectionOf(component)) return connection->InTransaction();
  return TDBAccess::InTransaction(component);
}

TAccessCapabilities TZAccess::Capabilities(TDataSet*) const {
  return {acNamedParams};
}

}  // namespace tarlic
