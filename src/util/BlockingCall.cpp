#include "util/BlockingCall.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "util/Interrupt.h"

namespace tarlic {

using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kStep = std::chrono::milliseconds(50);
// How long the server has to act on the cancel before the connection is cut.
constexpr auto kCancelGrace = std::chrono::seconds(1);

thread_local BlockingCall* t_innermost = nullptr;

}  // namespace

// Never destroyed: the watcher thread runs until the process ends.
struct BlockingCallWatch {
  std::mutex mutex;
  std::condition_variable changed;
  BlockingCall* calls = nullptr;         // every live call, newest first
  const BlockingCall* acting = nullptr;  // the call an action runs for
  bool started = false;

  static BlockingCallWatch& Get() {
    static BlockingCallWatch* watch = new BlockingCallWatch;
    return *watch;
  }

  // The action that is due for `call` now, if any, marking it taken.
  static void (*Due(BlockingCall& call, bool stopped, Clock::time_point now))(void*) {
    if (!call.watched_ || !call.active_) return nullptr;
    const bool late = call.timeout_ > 0 && call.actions_.timedOut != nullptr &&
                      now - call.start_ >= std::chrono::seconds(call.timeout_);
    if (!stopped && !late) return nullptr;
    if (!call.cancelled_) {
      call.cancelled_ = true;
      call.cancelledAt_ = now;
      return stopped ? call.actions_.cancel : call.actions_.timedOut;
    }
    if (!call.abandoned_ && now - call.cancelledAt_ >= kCancelGrace) {
      call.abandoned_ = true;
      return call.actions_.abandon;
    }
    return nullptr;
  }

  void Run() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait_for(lock, kStep);
      const bool stopped = InterruptSignal() != 0;
      // One action per pass: the list may change while the lock is let go for it, and the
      // next pass looks again at once.
      for (BlockingCall* call = calls; call != nullptr; call = call->next_) {
        void (*action)(void*) = Due(*call, stopped, Clock::now());
        if (action == nullptr) continue;
        void* context = call->context_;
        acting = call;
        lock.unlock();
        action(context);
        lock.lock();
        acting = nullptr;
        changed.notify_all();
        break;
      }
    }
  }
};

BlockingCall::BlockingCall(const Actions& actions, void* context, int timeoutSeconds)
    : actions_(actions),
      context_(context),
      timeout_(timeoutSeconds),
      // Read only to time the call out: a driver call per fetched row need not pay for the
      // clock when there is no timeout.
      start_(timeoutSeconds > 0 ? Clock::now() : Clock::time_point()),
      // A call that starts after the signal is a finishing step: not watched.
      watched_(InterruptSignal() == 0),
      outer_(t_innermost) {
  BlockingCallWatch& w = BlockingCallWatch::Get();
  std::lock_guard lock(w.mutex);
  if (!w.started) {
    w.started = true;
    std::thread([&w] { w.Run(); }).detach();
  }
  if (outer_ != nullptr) outer_->active_ = false;
  next_ = w.calls;
  w.calls = this;
  t_innermost = this;
}

BlockingCall::~BlockingCall() {
  BlockingCallWatch& w = BlockingCallWatch::Get();
  std::unique_lock lock(w.mutex);
  w.changed.wait(lock, [&] { return w.acting != this; });
  for (BlockingCall** link = &w.calls; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  if (outer_ != nullptr) outer_->active_ = true;
  t_innermost = outer_;
}

}  // namespace tarlic
