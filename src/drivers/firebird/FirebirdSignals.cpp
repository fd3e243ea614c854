#include "drivers/firebird/FirebirdSignals.h"

#include <ibase.h>

namespace tarlic::driver {

namespace {

// Asked before each shutdown: a non-zero answer for a signal's shutdown cancels it; any
// other shutdown (the process exiting) goes ahead.
int RefuseSignalShutdown(const int reason, const int, void*) {
  return reason == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

void KeepFirebirdThroughStopSignals() {
  ISC_STATUS_ARRAY status = {};
  fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
}

}  // namespace tarlic::driver
