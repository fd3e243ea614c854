// The mover every connection slot creates: it binds itself, at each Prepare, to the access
// class serving the destination dataset, which decides the placeholder style and runs each
// generated statement as a prepared command of its own, whose driver statement then takes
// the move's batches directly. Its transactions go the way the script's own do: through
// the access class, on the destination's connection.
#pragma once

#include "access/AccessClass.h"
#include "move/BatchMover.h"

namespace tarlic {

class TDBAMove : public TDBMove {
 public:
  TDBAccessClass DestAccess = nullptr;

 protected:
  void Prepare() override;
  void PrepareParams(TUpdateRec& rec) override;
  int64_t ExecuteUpdate(TUpdateRec& rec) override;
  bool NativeBatch() override;
  size_t AppendBatchRows() override;
  bool Savepoints() override;
  bool InTransaction() override;
  void StartTransaction() override;
  void EndTransaction(bool commit) override;
};

}  // namespace tarlic
