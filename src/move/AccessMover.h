// The mover every connection slot creates: it binds itself, at each Prepare, to the access
// class serving the destination dataset, which decides the placeholder style and runs each
// generated statement as a prepared command of its own, row by row or in batches.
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
  void ExecuteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                    std::vector<driver::BatchOutcome>& outcomes) override;
  bool NativeBatch() override;
  size_t AppendBatchRows() override;
};

}  // namespace tarlic
