// The run's process-wide state and the current-session switch.
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "interpreter/ScriptReader.h"
#include "move/RejectFile.h"
#include "dialect/TriggerCatalog.h"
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
}

// The connections go first, then a log file still open gets its finish line, then the
// script inputs are closed.
Session::~Session() {
  mDB.reset();
  Rejects.reset();
  Log->Finish();
}

Session& CurrentSession() {
  if (!g_current) {
    // For code that runs outside any scope; destroyed, and its log finished, at exit.
    static Session fallback;
    g_current = &fallback;
  }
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
