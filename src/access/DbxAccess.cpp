#include "access/DbxAccess.h"

#include "access/DbxConnectString.h"
#include "dataset/Errors.h"
#include "drivers/DbxDriverFile.h"
#include "drivers/DriverRegistry.h"

namespace tarlic {

namespace {

bool IsSQLDataSet(const TDataSet* dataSet) {
  return dataSet && dataSet->ClassType()->InheritsFrom(&TCustomSQLDataSet::ClassInfo);
}

// The Tarlic driver a registry section names; raises when it names none or an unknown one.
const driver::DriverEntry& TarlicDriver(const TSQLConnection& connection, const std::string& file) {
  const std::optional<std::string> protocol = connection.Param("TarlicDriver");
  if (!protocol || protocol->empty())
    throw Error("The [" + connection.DriverName + "] section of " + file +
                " names no TarlicDriver (the protocol of the driver that serves it)");
  const driver::DriverEntry* entry = driver::FindDriver(*protocol);
  if (!entry)
    throw Error("The [" + connection.DriverName + "] section of " + file +
                " names TarlicDriver=" + *protocol + ", which no driver serves");
  return *entry;
}

}  // namespace

TDBAccessClass TExprAccess::Class() {
  static const TExprAccess instance;
  return &instance;
}

const TTransactionDesc& TExprAccess::TransactionDesc() {
  static const TTransactionDesc desc{.TransactionID = 1, .IsolationLevel = xilREADCOMMITTED};
  return desc;
}

TSQLConnection* TExprAccess::ConnectionOf(TComponent* component) {
  if (auto* connection = dynamic_cast<TSQLConnection*>(component)) return connection;
  auto* dataSet = dynamic_cast<TDataSet*>(component);
  if (!IsSQLDataSet(dataSet)) return nullptr;
  return dynamic_cast<TSQLConnection*>(dataSet->Connection());
}

const TDataSetClass* TExprAccess::DataSetClass() const {
  return &TCustomSQLDataSet::ClassInfo;
}

// A driver name that a registry entry lists (Interbase, Oracle, MSSQL) tells its server by
// itself. Of any other name an open connection knows its server itself (PostgreSQL, SQLite,
// what an ODBC source leads to), so that the catalogue statements fit it.
TServerKind TExprAccess::GetServerKind(TComponent* component) const {
  const TSQLConnection* connection = ConnectionOf(component);
  if (!connection) return skUnknown;
  if (const driver::DriverEntry* named = driver::FindDbxDriver(connection->DriverName))
    return named->serverKind;
  if (!connection->Connected()) return skUnknown;
  return connection->Driver().serverKind();
}

TDataSetKind TExprAccess::GetDataSetKind(TDataSet* dataSet) const {
  if (!IsSQLDataSet(dataSet)) return dkNone;
  const TDataSetClass* c = dataSet->ClassType();
  if (c->InheritsFrom(&TSQLQuery::ClassInfo)) return dkQuery;
  if (c->InheritsFrom(&TSQLTable::ClassInfo)) return dkTable;
  return dkCursor;
}

std::unique_ptr<TDataSet> TExprAccess::CreateDataSet(TComponent* component,
                                                     TDataSetKind kind) const {
  TSQLConnection* connection = ConnectionOf(component);
  switch (kind) {
    case dkTable:
      return std::make_unique<TSQLTable>(connection);
    case dkQuery:
      return std::make_unique<TSQLQuery>(connection);
    case dkCursor:
      return std::make_unique<TSQLDataSet>(connection);
    default:
      return nullptr;
  }
}

std::unique_ptr<TCustomConnection> TExprAccess::CreateConnection(
    const std::string& connectString, const std::optional<TLogin>& login) const {
  const DbxConnectString parts = ReadDbxConnectString(connectString);
  if (!IsDbxDriverName(parts.driver)) return nullptr;
  auto connection = std::make_unique<TSQLConnection>();
  connection->DriverName = parts.driver;
  driver::DbxDriverSection section = driver::LoadDbxDriverSection(parts.driver);
  connection->Params = std::move(section.params);
  if (auto value = connection->TakeParam("VendorLib")) connection->VendorLib = *value;
  if (auto value = connection->TakeParam("LibraryName")) connection->LibraryName = *value;
  if (auto value = connection->TakeParam("GetDriverFunc")) connection->GetDriverFunc = *value;
  connection->SetParam("User_Name", login ? login->User : parts.user);
  connection->SetParam("Password", login ? login->Password : parts.password);
  // Text is converted between this character set and UTF-8 by the drivers that take one
  // (Firebird); the others talk UTF-8 with their servers whatever it says.
  connection->SetParam("ServerCharSet", "win1251");
  std::string database = parts.database;
  if (connection->Param("HostName")) {
    if (const size_t slash = database.find('/'); slash != std::string::npos) {
      connection->SetParam("HostName", database.substr(0, slash));
      database.erase(0, slash + 1);
    }
  }
  connection->SetParam("DataBase", std::move(database));
  const driver::DriverEntry& entry = TarlicDriver(*connection, section.file);
  connection->SetDriver(*connection->Param("TarlicDriver"), entry.open);
  connection->Open();  // on failure the unique_ptr frees the half-built connection
  return connection;
}

int64_t TExprAccess::Execute(TDataSet* dataSet) const {
  if (!dataSet || !dataSet->ClassType()->InheritsFrom(&TSQLDataSet::ClassInfo))
    return TDBAccess::Execute(dataSet);
  return dataSet->ExecSQL();
}

void TExprAccess::StartTransaction(TComponent* component) const {
  if (TSQLConnection* connection = ConnectionOf(component))
    connection->StartTransaction(TransactionDesc());
  else
    TDBAccess::StartTransaction(component);
}

void TExprAccess::EndTransaction(TComponent* component, bool commit) const {
  TSQLConnection* connection = ConnectionOf(component);
  if (!connection) return TDBAccess::EndTransaction(component, commit);
  if (commit)
    connection->Commit(TransactionDesc());
  else
    connection->Rollback(TransactionDesc());
}

bool TExprAccess::InTransaction(TComponent* component) const {
  if (TSQLConnection* connection = ConnectionOf(component)) return connection->InTransaction();
  return TDBAccess::InTransaction(component);
}

void TExprAccess::Prepare(TDataSet* dataSet) const {
  if (IsSQLDataSet(dataSet)) dataSet->Prepare();
}

}  // namespace tarlic
