// The access class of the ZeosLib family: "zdbc:" URLs, TZConnection, the TZ datasets and
// named parameters.
#pragma once

#include "access/AccessClass.h"
#include "dataset/ZConnection.h"
#include "dataset/ZDataSets.h"

namespace tarlic {

class TZAccess : public TDBAccess {
 public:
  static TDBAccessClass Class();
  const char* ClassName() const override { return "TZAccess"; }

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
  TAccessCapabilities Capabilities(TDataSet* dataSet = nullptr) const override;

  // The connection a component leads to: a TZConnection itself, or the connection a
  // ZeosLib dataset is bound to; null for anything else.
  static TZConnection* ConnectionOf(TComponent* component);

 protected:
  TZAccess() = default;
};

}  // namespace tarlic
