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
#pragma once

namespace tarlic {

class BlockingCall {
 public:
  struct Actions {
    void (*cancel)(void* context);
    void (*abandon)(void* context);
  };

  BlockingCall(const Actions& actions, void* context);
  ~BlockingCall();
  BlockingCall(const BlockingCall&) = delete;
  BlockingCall& operator=(const BlockingCall&) = delete;

 private:
  const Actions* previousActions_;
  void* previousContext_;
  unsigned long long previousCall_;
};

}  // namespace tarlic
