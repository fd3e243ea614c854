#include "move/MoveProgress.h"

#include <algorithm>
#include <utility>

#include "move/BatchMover.h"

namespace tarlic {

namespace {

MoveWatcher* watcher = nullptr;
std::string labelTable;
int32_t labelPacket = 0;

using Clock = std::chrono::steady_clock;
// Looks at the clock between these bounds, aiming at a few looks per second.
constexpr size_t kMaxStride = 4096;
constexpr auto kLookEvery = std::chrono::milliseconds(100);
constexpr auto kShowEvery = std::chrono::milliseconds(250);

}  // namespace

void SetMoveWatcher(MoveWatcher* w) {
  watcher = w;
}

void SetMoveLabel(std::string table, int32_t packet) {
  labelTable = std::move(table);
  labelPacket = packet;
}

MoveProgress::MoveProgress(const TDBMove& move) : move_(move), watcher_(watcher) {
  if (!watcher_) return;
  start_ = lastLook_ = lastShown_ = Clock::now();
  Show(start_);
}

MoveProgress::~MoveProgress() {
  if (watcher_) watcher_->Clear();
}

void MoveProgress::Check() {
  const auto now = Clock::now();
  // Rows that come quickly are looked at less often, slow ones at every row.
  const auto since = now - lastLook_;
  if (since < kLookEvery / 2) {
    stride_ = std::min(stride_ * 2, kMaxStride);
  } else if (since > kLookEvery * 2) {
    stride_ = std::max<size_t>(stride_ / 2, 1);
  }
  countdown_ = stride_;
  lastLook_ = now;
  if (now - lastShown_ >= kShowEvery) Show(now);
}

void MoveProgress::Show(Clock::time_point now) {
  lastShown_ = now;
  MoveFigures figures;
  figures.table = labelTable;
  figures.packet = labelPacket;
  figures.read = read_;
  figures.written =
      int64_t{move_.AppendCount} + int64_t{move_.UpdateCount} + int64_t{move_.DeleteCount};
  figures.problems = static_cast<int64_t>(move_.Problems.size());
  figures.seconds = std::chrono::duration<double>(now - start_).count();
  watcher_->Show(figures);
}

}  // namespace tarlic
