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
  const Actions* previousActions_;
  void* previousContext_;
  unsigned long long previousCall_;
  int previousTimeout_;
  std::chrono::steady_clock::time_point previousStart_;
};

}  // namespace tarlic
