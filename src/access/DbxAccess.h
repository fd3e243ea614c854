// The access class of the dbExpress family: "[dbx:]driver://user:password@database"
// strings, TSQLConnection with the driver's defaults from dbxdrivers.ini, the TSQL
// datasets and positional parameters.
#pragma once

#include "access/AccessClass.h"
#include "dataset/SQLConnection.h"
#include "dataset/SQLDataSets.h"

namespace tarlic {

class TExprAccess : public TDBAccess {
 public:
  static TDBAccessClass Class();
  const char* ClassName() const override { return "TExprAccess"; }

  const TDataSetClass* DataSetClass() const override;
  TServerKind GetServerKind(TComponent* component) const override;
  TDataSetKind GetDataSetKind(TDataSet* dataSet) const override;
  std::unique_ptr<TDataSet> CreateDataSet(TComponent* connection, TDataSetKind kind) const override;
  using TDBAccess::CreateConnection;
  std::unique_ptr<TCustomConnection> CreateConnection(
      const std::string& connectString, const std::optional<TLogin>& login) const override;
  int64_t Execute(TDataSet* dataSet) const override;
  void StartTransaction(TComponent* component) const override;
  void EndTransaction(TComponent* component, bool commit) const override;
  bool InTransaction(TComponent* component) const override;
  void Prepare(TDataSet* dataSet) const override;

  // Every transaction operation of the family names this one: transaction 1, read
  // committed.
  static const TTransactionDesc& TransactionDesc();
  // The connection a component leads to: a TSQLConnection itself, or the connection a
  // dbExpress dataset is bound to; null for anything else.
  static TSQLConnection* ConnectionOf(TComponent* component);

 protected:
  TExprAccess() = default;
};

}  // namespace tarlic
