/*
 * Forwards what slots and movers ask of a dataset to that dataset's own PS operations or its
 * connection's driver, and keeps the ordered list by which an access class is found. A dataset
 * class is matched by ancestry and a connect string by offering it to each class in turn, both
 * walking the same list, so the order made at registration decides who answers. The free functions
 * at the end work on one process-wide registry.
 */
#include "access/AccessClass.h"

#include "access/AccessStartup.h"
#include "dataset/Errors.h"

namespace tarlic {

// The instance is built on the first call and lives until program exit, so the returned pointer
// can be kept and compared as the identity of the class.
TDBAccessClass TDBAccess::Class() {
  static const TDBAccess instance;
  return &instance;
}

// The root of the dataset classes, so this class matches whatever narrower families leave over.
const TDataSetClass* TDBAccess::DataSetClass() const {
  return &TDataSet::ClassInfo;
}

TServerKind TDBAccess::GetServerKind(TComponent*) const {
  return skUnknown;
}

TDataSetKind TDBAccess::GetDataSetKind(TDataSet* dataSet) const {
  if (!dataSet) return dkNone;
  switch (dataSet->PSGetCommandType()) {
    case TCommandType::ctUnknown:
      return dkNone;
    case TCommandType::ctTable:
      return dkTable;
    case TCommandType::ctStoredProc:
      return dkStoredProc;
    default:
      return dkQuery;
  }
}

std::unique_ptr<TDataSet> TDBAccess::CreateDataSet(TComponent*, TDataSetKind) const {
  return nullptr;
}

// Null tells the registry's walk to offer the string to the next class.
std::unique_ptr<TCustomConnection> TDBAccess::CreateConnection(const std::string&,
                                                               const std::optional<TLogin>&) const {
  return nullptr;
}

int64_t TDBAccess::ExecuteStatement(TDataSet* dataSet, std::string_view sql, TParams* params,
                                    std::unique_ptr<TDataSet>* resultSet) const {
  if (!dataSet) return 0;
  return dataSet->PSExecuteStatement(sql, params, resultSet);
}

// The count of the provider's execution is passed on: a caller that counts applied rows
// must not see 0 for a statement that wrote one.
int64_t TDBAccess::Execute(TDataSet* dataSet) const {
  if (!dataSet) return 0;
  return dataSet->PSExecute();
}

// The order of the tests matters: Driver() is reached only through a connection that is open.
bool TDBAccess::BatchesNatively(TDataSet* dataSet) const {
  if (!dataSet || !dataSet->Connection() || !dataSet->Connection()->Connected()) return false;
  return dataSet->Connection()->Driver().batchesNatively();
}

size_t TDBAccess::AppendBatchRows(TDataSet* dataSet) const {
  if (!BatchesNatively(dataSet)) return 0;
  return dataSet->Connection()->Driver().appendBatchRows();
}

std::string TDBAccess::GetCommandText(TDataSet* dataSet) const {
  return dataSet ? dataSet->PSGetCommandText() : std::string();
}

void TDBAccess::SetCommandText(TDataSet* dataSet, std::string_view text) const {
  if (dataSet) dataSet->PSSetCommandText(text);
}

// The cast yields null for a null component or one that is not a dataset, and the call then does
// nothing.
void TDBAccess::StartTransaction(TComponent* component) const {
  if (auto* dataSet = dynamic_cast<TDataSet*>(component)) dataSet->PSStartTransaction();
}

void TDBAccess::EndTransaction(TComponent* component, bool commit) const {
  if (auto* dataSet = dynamic_cast<TDataSet*>(component)) dataSet->PSEndTransaction(commit);
}

bool TDBAccess::InTransaction(TComponent* component) const {
  auto* dataSet = dynamic_cast<TDataSet*>(component);
  return dataSet && dataSet->PSInTransaction();
}

void TDBAccess::SetParams(TDataSet* dataSet, const TParams* params) const {
  if (!dataSet) return;
  // Without params the dataset's own list is emptied, so values of an earlier call do not linger.
  if (params)
    dataSet->PSSetParams(*params);
  else
    dataSet->PSGetParams()->Clear();
}

TParams* TDBAccess::GetParams(TDataSet* dataSet) const {
  return dataSet ? dataSet->PSGetParams() : nullptr;
}

void TDBAccess::Prepare(TDataSet*) const {}

TAccessCapabilities TDBAccess::Capabilities(TDataSet*) const {
  return {};
}

// --- registry ---

void TAccessRegistry::RegisterAccessClass(TDBAccessClass access) {
  const TDataSetClass* family = access->DataSetClass();
  for (auto it = classes_.begin(); it != classes_.end(); ++it) {
    // With TDBAccess and TZAccess registered as [TZAccess, TDBAccess], TExprAccess passes the
    // first, whose family does not contain its own, and lands before TDBAccess.
    if (family->InheritsFrom((*it)->DataSetClass())) {
      classes_.insert(it, access);
      // The insertion invalidates the iterator, so the loop must end here.
      return;
    }
  }
  classes_.push_back(access);
}

TDBAccessClass TAccessRegistry::FindAccessClass(const TDataSetClass* dataSetClass) const {
  if (!dataSetClass) return nullptr;
  // Narrower families stand first, so the first match is also the closest one.
  for (TDBAccessClass access : classes_)
    if (dataSetClass->InheritsFrom(access->DataSetClass())) return access;
  return nullptr;
}

bool TAccessRegistry::CreateAccessConnection(const std::string& connectString,
                                             TDBAccessClass& access,
                                             std::unique_ptr<TCustomConnection>& connection,
                                             const std::optional<TLogin>& login) const {
  for (TDBAccessClass candidate : classes_) {
    // Set before the attempt, so when CreateConnection throws, the caller's `access` names the
    // class that raised.
    access = candidate;
    connection = candidate->CreateConnection(connectString, login);
    if (connection) return true;
  }
  // After a fruitless walk `access` still points to the last class that declined.
  access = nullptr;
  connection.reset();
  return false;
}

TAccessRegistry& AccessRegistry() {
  // The start-up classes go into a local registry passed by reference; calling AccessRegistry()
  // from here would re-enter the initialization of this static.
  static TAccessRegistry registry = [] {
    TAccessRegistry r;
    RegisterStartupAccessClasses(r);
    return r;
  }();
  return registry;
}

void RegisterAccessClass(TDBAccessClass access) {
  AccessRegistry().RegisterAccessClass(access);
}

TDBAccessClass FindAccessClass(const TDataSetClass* dataSetClass) {
  return AccessRegistry().FindAccessClass(dataSetClass);
}

bool CreateAccessConnection(const std::string& connectString, TDBAccessClass& access,
                            std::unique_ptr<TCustomConnection>& connection,
                            const std::optional<TLogin>& login) {
  return AccessRegistry().CreateAccessConnection(connectString, access, connection, login);
}

}  // namespace tarlic
