// The mover's own transaction, from one commit point to the next: started when the move
// begins (unless the caller has a transaction open, or no commit count is set), committed
// every CommitCount source rows and after the last one, with the counts as of the last
// commit kept so that rows whose transaction did not commit are never reported as moved.
// A window that is neither finished nor closed after a failure rolls back when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "move/MoveSettings.h"

namespace tarlic {

class TDBMove;

class CommitWindow {
 public:
  // With `lastStep`, the move is one transaction whatever the commit count, `lastStep` runs
  // inside it before it commits, and any failure rolls it all back.
  CommitWindow(TDBMove& move, TMoveResult& result, int32_t commitCount,
               std::function<void()> lastStep = {});
  ~CommitWindow();
  CommitWindow(const CommitWindow&) = delete;
  CommitWindow& operator=(const CommitWindow&) = delete;

  bool Managed() const { return managed_; }
  // How many of `wanted` rows may go before the next commit point: a batch never runs past
  // one, so the transactions hold what they hold row by row.
  size_t Room(size_t wanted) const;
  // `rows` more source rows taken (applied, skipped or failed alike): at the commit point
  // the transaction commits and the next one starts.
  void Advance(size_t rows);
  // After the last row: the last commit, not retried when it fails.
  void Finish();
  // What a move that will fail has written since the last commit must be undone rather
  // than committed: the destination may hold rows the counts cannot show.
  void UndoOnFailure() { undo_ = true; }
  // The move ends with a failure: a stop request or a packet to undo rolls back, a
  // transaction the server undid is forgotten, otherwise the rows applied so far commit
  // (a failure of that commit becomes a problem entry).
  void Fail(bool interrupted);

 private:
  void Commit();
  void Rollback() noexcept;
  void ForgetUncommitted();
  bool StillInTransaction() noexcept;

  TDBMove& move_;
  TMoveResult& result_;
  int32_t commitCount_;
  std::function<void()> lastStep_;
  bool managed_;
  bool undo_ = false;
  int32_t left_ = 0;       // rows to the next commit point
  TMoveCounts committed_;  // the counts as of the last commit
};

}  // namespace tarlic
