#include "move/CommitWindow.h"

#include <algorithm>
#include <exception>

#include "move/BatchMover.h"

namespace tarlic {

CommitWindow::CommitWindow(TDBMove& move, TMoveResult& result, int32_t commitCount,
                           std::function<void()> lastStep)
    : move_(move),
      result_(result),
      commitCount_(commitCount),
      lastStep_(std::move(lastStep)),
      // A transaction opened by the caller is the caller's to end.
      managed_(!move.InTransaction() && (commitCount > 0 || lastStep_)),
      undo_(bool(lastStep_)),
      left_(commitCount),
      committed_(result) {
  if (managed_) move_.StartTransaction();
}

CommitWindow::~CommitWindow() {
  if (managed_) {
    Rollback();
    ForgetUncommitted();
  }
}

size_t CommitWindow::Room(size_t wanted) const {
  return managed_ && !lastStep_ ? std::min(wanted, static_cast<size_t>(left_)) : wanted;
}

void CommitWindow::Advance(size_t rows) {
  if (!managed_ || lastStep_) return;
  left_ -= static_cast<int32_t>(rows);
  if (left_ > 0) return;
  Commit();
  left_ = commitCount_;
  move_.StartTransaction();
}

void CommitWindow::Finish() {
  if (!managed_) {
    // Inside the caller's transaction, which then holds the last step with the rows.
    if (lastStep_) lastStep_();
    return;
  }
  managed_ = false;
  try {
    if (lastStep_) lastStep_();
    Commit();
  } catch (...) {
    Rollback();
    ForgetUncommitted();
    throw;
  }
}

void CommitWindow::Fail(bool interrupted) {
  if (!managed_) return;
  managed_ = false;
  if (interrupted || undo_) {
    // Stopped on request: only whole packets stay, so that the destination holds exactly
    // the rows of the commits made, and the counters say so.
    Rollback();
    ForgetUncommitted();
  } else if (!StillInTransaction()) {
    // The server has undone the open transaction with the failure: its rows never landed.
    ForgetUncommitted();
  } else {
    // The rows applied so far stay: a failure ends the move, it does not undo it.
    try {
      Commit();
    } catch (const std::exception& e) {
      result_.Problems.push_back(std::string("Transaction.Commit: ") + e.what());
      Rollback();
    }
  }
}

void CommitWindow::Commit() {
  try {
    move_.EndTransaction(true);
  } catch (...) {
    // The rows of a transaction whose commit fails did not land.
    ForgetUncommitted();
    throw;
  }
  committed_ = result_;
}

void CommitWindow::ForgetUncommitted() {
  static_cast<TMoveCounts&>(result_) = committed_;
}

// Whether the transaction is still open after a failure; a connection that cannot tell is
// taken as still in it, so that the commit is tried and its own failure decides.
bool CommitWindow::StillInTransaction() noexcept {
  try {
    return move_.InTransaction();
  } catch (...) {
    return true;
  }
}

// A commit that failed may leave its transaction open on some servers; the connection must
// not stay inside a transaction that the mover started and nobody will end.
void CommitWindow::Rollback() noexcept {
  try {
    if (move_.InTransaction()) move_.EndTransaction(false);
  } catch (...) {
  }
}

}  // namespace tarlic
