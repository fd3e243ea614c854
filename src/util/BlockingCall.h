// A call into a client library that blocks on the network and does not hear a stop
// signal: the handler only raises a flag, and the library's read is restarted after it.
// While a BlockingCall lives, a watcher thread stands in for the call: once a stop signal
// comes it runs `cancel` (asking the server to stop the statement, which then fails and
// returns), and should the call still be blocked a second later, `abandon` (cutting the
// connection, so that the call returns with it lost). Both run on the watcher thread, and
// the BlockingCall does not end while one of them runs.
//
// Only a call that was already running when the signal came is cut short: the calls that
// follow are the run's finishing steps (switching triggers on again), which must run.
//
// With a timeout, a call still blocked after that many seconds is cut short the same way,
// `timedOut` standing in for `cancel`: for a client library that has no timeout of its own
// for a server that stops answering.
//
// Calls on different threads (a move reading its source on one while it writes on
// another) are watched each on its own; on one thread, a call made inside another stands
// for it until it ends.
#pragma once

#include <chrono>

namespace tarlic {

class BlockingCall {
 public:
  struct Actions {
    void (*cancel)(void* context);
    void (*abandon)(void* context);
    void (*timedOut)(void* context) = nullptr;
  };

  BlockingCall(const Actions& actions, void* context, int timeoutSeconds = 0);
  ~BlockingCall();
  BlockingCall(const BlockingCall&) = delete;
  BlockingCall& operator=(const BlockingCall&) = delete;

 private:
  friend struct BlockingCallWatch;

  const Actions& actions_;
  void* context_;
  int timeout_;  // seconds, 0 for none
  std::chrono::steady_clock::time_point start_;
  bool watched_;                  // false for a call begun after a stop signal
  bool active_ = true;            // false while a call inside it, on its thread, runs
  BlockingCall* outer_;           // the call of this thread it was made inside, if any
  BlockingCall* next_ = nullptr;  // the list of live calls
  bool cancelled_ = false;
  bool abandoned_ = false;
  std::chrono::steady_clock::time_point cancelledAt_;
};

}  // namespace tarlic
