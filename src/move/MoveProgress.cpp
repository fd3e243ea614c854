#include "move/MoveProgress.h"

#include <pthread.h>

#include <csignal>
#include <system_error>
#include <utility>

#include "move/BatchMover.h"

namespace tarlic {

namespace {

MoveWatcher* watcher = nullptr;
MoveProgressGroup* group = nullptr;
std::string labelTable;
int32_t labelPacket = 0;

using Clock = std::chrono::steady_clock;
constexpr auto kShowEvery = std::chrono::milliseconds(250);

}  // namespace

void SetMoveWatcher(MoveWatcher* w) {
  watcher = w;
}

void SetMoveLabel(std::string table, int32_t packet) {
  labelTable = std::move(table);
  labelPacket = packet;
}

const std::string& MoveLabelTable() {
  return labelTable;
}

int32_t MoveLabelPacket() {
  return labelPacket;
}

MoveProgressGroup::MoveProgressGroup() : start_(Clock::now()), watcher_(watcher) {
  group = this;
}

MoveProgressGroup::~MoveProgressGroup() {
  group = nullptr;
  if (watcher_) watcher_->Clear();
}

MoveProgress::MoveProgress(const TDBMove& move) : move_(move), group_(group), watcher_(watcher) {
  if (!watcher_) return;
  start_ = Clock::now();
  Show();
  // The timer takes no signal: a stop request must reach the thread that runs the move.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  try {
    timer_ = std::jthread([this](std::stop_token stop) {
      std::unique_lock lock(mutex_);
      for (;;) {
        // Wakes early only when the move ends.
        wake_.wait_for(lock, stop, kShowEvery, [] { return false; });
        if (stop.stop_requested()) return;
        due_.store(true, std::memory_order_relaxed);
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the move runs all the same, its line stays as first shown.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

MoveProgress::~MoveProgress() {
  if (!watcher_) return;
  if (timer_.joinable()) {
    timer_.request_stop();
    timer_.join();
  }
  if (group_) {
    // The group's line stays until the group ends; this move's figures join its sums.
    const std::lock_guard lock(group_->mutex_);
    group_->written_ += Written();
    group_->problems_ += static_cast<int64_t>(move_.Result().Problems.size());
    return;
  }
  watcher_->Clear();
}

int64_t MoveProgress::Written() const {
  return int64_t{move_.Result().AppendCount} + int64_t{move_.Result().UpdateCount} +
         int64_t{move_.Result().DeleteCount};
}

void MoveProgress::Show() {
  due_.store(false, std::memory_order_relaxed);
  MoveFigures figures;
  figures.table = labelTable;
  figures.packet = labelPacket;
  figures.read = read_;
  figures.written = Written();
  figures.problems = static_cast<int64_t>(move_.Result().Problems.size());
  figures.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  if (!group_) {
    watcher_->Show(figures);
    return;
  }
  const std::lock_guard lock(group_->mutex_);
  figures.packet = 0;
  figures.read = group_->read_.load(std::memory_order_relaxed);
  figures.written += group_->written_;
  figures.problems += group_->problems_;
  figures.seconds = std::chrono::duration<double>(Clock::now() - group_->start_).count();
  watcher_->Show(figures);
}

}  // namespace tarlic
