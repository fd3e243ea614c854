// Stop signals (SIGINT, SIGTERM, SIGHUP). The first one only raises a flag: the mover looks
// at it at every row boundary and the run loop between statements, so that the run ends
// through its finishing steps (triggers and constraints switched on again, log finished).
// A second one ends the process at once, after writing on the console the notice that the
// run keeps up to date (what is still switched off).
#pragma once

#include <string_view>

namespace tarlic {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP for the whole process.
void InstallStopSignalHandlers();

// The first stop signal received, 0 while none has come.
int InterruptSignal();

// What the handler does on a first signal: remembers it (and counts it, so that the next
// one ends the process).
void RequestInterrupt(int signal);

// Forgets received signals, for a process that runs several scripts (tests).
void ClearInterrupt();

// "SIGINT", "SIGTERM" or "SIGHUP"; "(unknown)" for any other.
const char* SignalName(int signal);

// The text a second signal writes on the console before it ends the process; replaces the
// previous one. Longer texts are cut.
void SetInterruptNotice(std::string_view text);

}  // namespace tarlic
