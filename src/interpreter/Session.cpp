// The run's process-wide state and the current-session switch.
#include "interpreter/Interpreter.h"

#include <stdexcept>

#include "dialect/SwitchedOff.h"
#include "interpreter/LogWriter.h"
#include "interpreter/ScriptReader.h"
#include "move/RejectFile.h"
#include "slots/DataModule.h"

namespace tarlic {

namespace {

Session* g_current = nullptr;

}  // namespace

Session::Session() {
  Log = std::make_unique<LogWriter>(RunOptions);
  Reader = std::make_unique<ScriptReader>(RunOptions, *Log);
  for (std::string& entry : CurrentYearMacros()) Reader->Macros.Add(std::move(entry));
  mDB = std::make_unique<TmDB>();
  Switched = std::make_unique<SwitchedOff>();
}

// The connections go first, then a log file still open gets its finish line, then the
// script inputs are closed.
Session::~Session() {
  mDB.reset();
  Rejects.reset();
  Log->Finish();
}

// No session of its own for code outside every scope: state made up on the side would
// outlive the run and be seen by the next one.
Session& CurrentSession() {
  if (!g_current)
    throw std::logic_error(
        "No run is in progress: the run's state is reached only inside a SessionScope");
  return *g_current;
}

SessionScope::SessionScope() : session_(std::make_unique<Session>()), previous_(g_current) {
  g_current = session_.get();
}

SessionScope::~SessionScope() {
  // Torn down while still current, so that what it closes finds its own session.
  session_.reset();
  g_current = previous_;
}

}  // namespace tarlic
