// The ZeosLib dataset family over the common dataset: the family root, the query, the table
// and the read-only forward-only query. They differ only in kind and in how a table dataset
// forms its command; named ":name" parameters are the family's style.
#pragma once

#include <string>
#include <string_view>

#include "dataset/DataSet.h"
#include "dataset/TableDataSet.h"
#include "dataset/ZConnection.h"

namespace tarlic {

class TZAbstractRODataset : public TDataSet {
 public:
  static const TDataSetClass ClassInfo;
  explicit TZAbstractRODataset(TZConnection* connection = nullptr) : TDataSet(connection) {}
  const TDataSetClass* ClassType() const override { return &ClassInfo; }

  TZConnection* ZConnection() const { return static_cast<TZConnection*>(Connection()); }
};

// The updatable branch of the family; updates go through statements here as well.
class TZAbstractDataset : public TZAbstractRODataset {
 public:
  static const TDataSetClass ClassInfo;
  using TZAbstractRODataset::TZAbstractRODataset;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

class TZQuery : public TZAbstractDataset {
 public:
  static const TDataSetClass ClassInfo;
  using TZAbstractDataset::TZAbstractDataset;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

// The table component of the family.
class TZAbstractTable : public TTableDataSet<TZAbstractDataset> {
 public:
  static const TDataSetClass ClassInfo;
  using TTableDataSet::TTableDataSet;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

class TZTable : public TZAbstractTable {
 public:
  static const TDataSetClass ClassInfo;
  using TZAbstractTable::TZAbstractTable;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

// The read-only query, read forward only; the slots' source and destination datasets and
// the mover's commands are of this class.
class TZReadOnlyQuery : public TZAbstractRODataset {
 public:
  static const TDataSetClass ClassInfo;
  using TZAbstractRODataset::TZAbstractRODataset;
  const TDataSetClass* ClassType() const override { return &ClassInfo; }
};

}  // namespace tarlic
