#include "util/BlockingCall.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "util/Interrupt.h"

namespace tarlic {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStep = std::chrono::milliseconds(50);
// How long the server has to act on the cancel before the connection is cut.
constexpr auto kCancelGrace = std::chrono::seconds(1);

// Never destroyed: the watcher thread runs until the process ends.
struct Watch {
  std::mutex mutex;
  std::condition_variable changed;
  const BlockingCall::Actions* actions = nullptr;
  void* context = nullptr;
  unsigned long long call = 0;  // the running call, 0 for none
  int timeout = 0;              // its timeout in seconds, 0 for none
  Clock::time_point start;      // when it began
  unsigned long long calls = 0;
  bool acting = false;
  bool started = false;
};

Watch& TheWatch() {
  static Watch* watch = new Watch;
  return *watch;
}

void WatchCalls() {
  Watch& w = TheWatch();
  unsigned long long cancelled = 0;
  unsigned long long abandoned = 0;
  Clock::time_point cancelledAt;
  std::unique_lock lock(w.mutex);
  while (true) {
    w.changed.wait_for(lock, kStep);
    if (w.call == 0) continue;
    const bool stopped = InterruptSignal() != 0;
    const bool late = w.timeout > 0 && w.actions->timedOut != nullptr &&
                      Clock::now() - w.start >= std::chrono::seconds(w.timeout);
    if (!stopped && !late) continue;
    void (*action)(void*) = nullptr;
    if (cancelled != w.call) {
      cancelled = w.call;
      cancelledAt = Clock::now();
      action = stopped ? w.actions->cancel : w.actions->timedOut;
    } else if (abandoned != w.call && Clock::now() - cancelledAt >= kCancelGrace) {
      abandoned = w.call;
      action = w.actions->abandon;
    }
    if (action == nullptr) continue;
    void* context = w.context;
    w.acting = true;
    lock.unlock();
    action(context);
    lock.lock();
    w.acting = false;
    w.changed.notify_all();
  }
}

}  // namespace

BlockingCall::BlockingCall(const Actions& actions, void* context, int timeoutSeconds) {
  Watch& w = TheWatch();
  std::lock_guard lock(w.mutex);
  if (!w.started) {
    w.started = true;
    std::thread(WatchCalls).detach();
  }
  previousActions_ = w.actions;
  previousContext_ = w.context;
  previousCall_ = w.call;
  previousTimeout_ = w.timeout;
  previousStart_ = w.start;
  // A call that starts after the signal is a finishing step: not watched.
  if (InterruptSignal() != 0) {
    w.call = 0;
    return;
  }
  w.actions = &actions;
  w.context = context;
  w.call = ++w.calls;
  w.timeout = timeoutSeconds;
  w.start = Clock::now();
}

BlockingCall::~BlockingCall() {
  Watch& w = TheWatch();
  std::unique_lock lock(w.mutex);
  w.changed.wait(lock, [&] { return !w.acting; });
  w.actions = previousActions_;
  w.context = previousContext_;
  w.call = previousCall_;
  w.timeout = previousTimeout_;
  w.start = previousStart_;
}

}  // namespace tarlic
