// The dbExpress dataset family over the common dataset: the family root, the cursor
// dataset, the query and the table. Positional "?" parameters are the family's style.
#pragma once

#include "dataset/DataSet.h"
#include "dataset/SQLConnection.h"
#include "dataset/TableDataSet.h"

namespace tarlic {

class TCustomSQLDataSet : public TDataSet {
 public:
  static const TDataSetClass ClassInfo;
  explicit TCustomSQLDataSet(TSQLConnection* connection = nullptr) : TDataSet(connection) {}
  const TDataSetClass* ClassType() const override { return &ClassInfo; }

  TSQLConnection* SQLConnection() const { return static_cast<TSQLConnection*>(Connection()); }
};

// The general dataset of the family, read forward only: the slots' source and destination
// datasets and the mover's commands are of this class.
class TSQLDataSet : public TCustomSQLDataSet {
 public:
  static const TDataSetClass ClassInfo;
  using TCustomSQLDataSet::TCustomSQLDataSet;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

class TSQLQuery : public TCustomSQLDataSet {
 public:
  static const TDataSetClass ClassInfo;
  using TCustomSQLDataSet::TCustomSQLDataSet;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

class TSQLTable : public TTableDataSet<TCustomSQLDataSet> {
 public:
  static const TDataSetClass ClassInfo;
  using TTableDataSet::TTableDataSet;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

}  // namespace tarlic
