// What the tests of a server that stops answering share: a source of many rows to move,
// and a run of the real executable that the test may signal while it waits.
#pragma once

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

// The server frozen mid-move with read_timeout=3: exit 1 after about that time, the
// message naming it.
void ExpectReadTimeoutEndsFrozenMove(const FrozenServerCase& c);
// The server frozen mid-move without a read timeout, then `signal` sent to tarlic: exit 1
// within a few seconds, the interruption logged.
void ExpectSignalEndsFrozenMove(const FrozenServerCase& c, int signal);
// A connect with connect_timeout=2 to the frozen server: exit 1 soon after, the message
// naming it.
void ExpectConnectTimeoutEndsConnect(const FrozenServerCase& c);

}  // namespace tarlic::test
