// What the tests of a server that stops answering share: a source of many rows to move,
// and a run of the real executable that the test may signal while it waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "OwnServer.h"
#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {

using SteadyClock = std::chrono::steady_clock;

// A SQLite database at `path` with the table S (ID, NAME) of two million rows: a move of it
// runs long enough to be caught in the middle.
void MakeLongSource(const std::string& path);

// "Select1 ... BatchMove1 dst" of the whole of S.
inline constexpr const char* kLongMove =
    "Select1 \"select ID, NAME from S order by ID\";\nBatchMove1 dst \"\" batAppend;\n";

struct FrozenRun {
  ProcessResult process;
  std::string log;
  SteadyClock::time_point ended;
};

// Runs tarlic in `dir` as "tarlic script.tls out.log" on `script`; `signalWhen` is asked
// while it runs (RunProcess.h).
FrozenRun RunTarlicIn(const ScratchDir& dir, const std::string& script,
                      std::function<int()> signalWhen);

// Milliseconds from `from` to `to`.
inline long long MillisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// What the checks below need of a server's test: its folder and server, the script that
// connects the long source (Connect1) to the server with `properties` added to the connect
// string (Connect2) and runs `statements`, and whether the move has begun to write there.
struct FrozenServerCase {
  const ScratchDir& dir;
  OwnServer& server;
  std::function<std::string(const std::string& properties, const std::string& statements)> script;
  std::function<bool()> moveWrites;
};

// The fixture base of a server's frozen-server tests: one server of `kind` for all of them,
// started by the first test's SetUp (so that a server that does not start fails the test
// rather than skipping the suite), thawed after each test, stopped after the last.
template <OwnServer::Kind kind>
class FrozenServerTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static OwnServer& Server() {
    if (server_ == nullptr) server_ = new OwnServer(kind);
    return *server_;
  }
  void TearDown() override {
    if (server_ != nullptr) server_->Thaw();
  }

  // The script that connects the long source to the server (see FrozenServerCase), and
  // whether the move has begun to write there.
  virtual std::string Script(const std::string& properties,
                             const std::string& statements) const = 0;
  virtual bool MoveWrites() = 0;

  FrozenServerCase Case() {
    return {dir_, *server_,
            [this](const std::string& p, const std::string& st) { return Script(p, st); },
            [this] { return MoveWrites(); }};
  }

  inline static OwnServer* server_ = nullptr;
  ScratchDir dir_;
};

inline bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The server frozen mid-move with read_timeout=3: exit 1 after about that time, the
// message naming it.
void ExpectReadTimeoutEndsFrozenMove(const FrozenServerCase& c);
// The server frozen mid-move without a read timeout, then `signal` sent to tarlic: exit 1
// within a few seconds, the interruption logged.
void ExpectSignalEndsFrozenMove(const FrozenServerCase& c, int signal);
// A connect with connect_timeout=2 to the frozen server: exit 1 soon after, the message
// naming it.
void ExpectConnectTimeoutEndsConnect(const FrozenServerCase& c);

// `statements` run on the server as it is (not frozen), and SIGINT is sent once `running`
// says the statement runs there: exit 1 within a few seconds, the interruption logged. The
// run, for the server's own checks.
FrozenRun ExpectSignalEndsRunningStatement(const FrozenServerCase& c, const std::string& statements,
                                           const std::function<bool()>& running);

}  // namespace tarlic::test
