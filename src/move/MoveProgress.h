// What a running move tells a watcher about itself (a live line for a person at a terminal).
// The mover reports the source rows it has taken; a small timer thread raises a flag a few
// times a second, and the next row that finds it raised shows the figures, so that the row
// loop never looks at the clock and slow rows are shown as promptly as fast ones. Without a
// watcher there is no thread and the mover's cost is one test per row.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tarlic {

class TDBMove;

struct MoveFigures {
  std::string_view table;  // the destination table
  int32_t packet = 0;      // the packet of a packet move, 0 for a plain move
  int64_t read = 0;        // source rows taken
  int64_t written = 0;     // rows appended, updated or deleted
  int64_t problems = 0;
  double seconds = 0;  // since the move began
};

class MoveWatcher {
 public:
  virtual ~MoveWatcher() = default;
  virtual void Show(const MoveFigures& figures) = 0;
  // The move has ended: whatever Show left on the screen goes.
  virtual void Clear() = 0;
};

// The process's one watcher (none by default); not owned.
void SetMoveWatcher(MoveWatcher* watcher);
// Names what the following moves write into, for the watcher.
void SetMoveLabel(std::string table, int32_t packet);
// What SetMoveLabel named last: the run's report names each move by it too.
const std::string& MoveLabelTable();
int32_t MoveLabelPacket();

// Several moves at once (the workers of a packet move) shown as one move: while a group
// lives, the watcher is shown the sums of its moves' figures, one call at a time. Made and
// ended by the thread that waits for the moves, while none of them runs.
class MoveProgressGroup {
 public:
  MoveProgressGroup();
  ~MoveProgressGroup();
  MoveProgressGroup(const MoveProgressGroup&) = delete;
  MoveProgressGroup& operator=(const MoveProgressGroup&) = delete;

 private:
  friend class MoveProgress;
  std::mutex mutex_;
  std::atomic<int64_t> read_{0};
  // What the moves that ended wrote and refused; a running one adds its own when shown.
  int64_t written_ = 0;
  int64_t problems_ = 0;
  std::chrono::steady_clock::time_point start_;
  MoveWatcher* watcher_;
};

// One move's reporting to the watcher, from the mover's row loop.
class MoveProgress {
 public:
  explicit MoveProgress(const TDBMove& move);
  ~MoveProgress();
  MoveProgress(const MoveProgress&) = delete;
  MoveProgress& operator=(const MoveProgress&) = delete;

  // `count` more source rows taken.
  void Rows(size_t count) {
    if (!watcher_) return;
    read_ += static_cast<int64_t>(count);
    if (group_) group_->read_.fetch_add(static_cast<int64_t>(count), std::memory_order_relaxed);
    if (due_.load(std::memory_order_relaxed)) Show();
  }

 private:
  void Show();
  int64_t Written() const;

  const TDBMove& move_;
  MoveProgressGroup* group_;
  MoveWatcher* watcher_;
  int64_t read_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> due_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread timer_;  // last: stopped and joined before the members it uses go
};

}  // namespace tarlic
