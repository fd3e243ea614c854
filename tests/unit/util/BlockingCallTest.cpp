// The watcher that cuts short a client library call blocked on the network: each thread's
// call is watched on its own, a call made inside another stands for it, and a call begun
// after the stop signal is left to run.
#include "util/BlockingCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "util/Interrupt.h"

namespace tarlic {
namespace {

using namespace std::chrono_literals;

// What the actions did to one call; the "blocked" call waits for its cancel.
struct Seen {
  std::atomic<int> cancels{0};
  std::atomic<int> timeouts{0};
};

constexpr BlockingCall::Actions kActions{
    .cancel = [](void* c) { ++static_cast<Seen*>(c)->cancels; },
    .abandon = [](void*) {},
    .timedOut = [](void* c) { ++static_cast<Seen*>(c)->timeouts; },
};

// Waits up to five seconds for `done`.
template <class Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

class BlockingCallTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearInterrupt(); }
};

TEST_F(BlockingCallTest, AStopCancelsTheCallRunningOnEachThread) {
  Seen here, there;
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  std::thread other([&] {
    const BlockingCall call(kActions, &there);
    started = true;
    WaitFor([&] { return release.load(); });
  });
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  {
    const BlockingCall call(kActions, &here);
    RequestInterrupt(SIGINT);
    EXPECT_TRUE(WaitFor([&] { return here.cancels == 1 && there.cancels == 1; }));
  }
  release = true;
  other.join();
}

TEST_F(BlockingCallTest, ATimeoutIsWatchedWhileAnotherThreadHasACall) {
  Seen slow, busy;
  std::atomic<bool> release{false};
  std::thread other([&] {
    const BlockingCall call(kActions, &slow, 1);
    WaitFor([&] { return release.load(); });
  });
  {
    // Begun after the other thread's call, and still running when its timeout falls due.
    std::this_thread::sleep_for(50ms);
    const BlockingCall call(kActions, &busy);
    EXPECT_TRUE(WaitFor([&] { return slow.timeouts == 1; }));
    EXPECT_EQ(busy.timeouts + busy.cancels, 0);
  }
  release = true;
  other.join();
}

TEST_F(BlockingCallTest, AnInnerCallStandsForTheOuterAndACallAfterTheStopRuns) {
  Seen outer, inner, after;
  {
    const BlockingCall outerCall(kActions, &outer);
    {
      const BlockingCall innerCall(kActions, &inner);
      RequestInterrupt(SIGINT);
      EXPECT_TRUE(WaitFor([&] { return inner.cancels == 1; }));
      EXPECT_EQ(outer.cancels, 0);
      {
        const BlockingCall finishing(kActions, &after);
        std::this_thread::sleep_for(200ms);
      }
    }
    // The outer call goes on once the inner one returned, and is cancelled in its turn.
    EXPECT_TRUE(WaitFor([&] { return outer.cancels == 1; }));
  }
  EXPECT_EQ(after.cancels, 0);
}

}  // namespace
}  // namespace tarlic
