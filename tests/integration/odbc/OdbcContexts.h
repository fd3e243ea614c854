// The backends that reach a database through ODBC, for the suites of the ODBC driver's own
// behaviour.
#pragma once

#include <vector>

#include "Backend.h"

namespace tarlic::test {

inline std::vector<const Backend*> OdbcContexts() {
  return BackendsOfDriver("odbc");
}

}  // namespace tarlic::test
