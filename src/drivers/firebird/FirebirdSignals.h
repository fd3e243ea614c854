// libfbclient answers SIGINT and SIGTERM by shutting its engine down, which kills every
// attachment under the running statement. The program ends its own work on those
// signals (rolling back, switching triggers and keys on again), so the client library's
// shutdown must not happen first.
#pragma once

namespace tarlic::driver {

// Makes the client library refuse the shutdown it would start on a signal.
void KeepFirebirdThroughStopSignals();

}  // namespace tarlic::driver
