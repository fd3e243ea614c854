// Where the tests find a database server (Firebird now, PostgreSQL and MariaDB later): an
// address in an environment variable that scripts/test.sh sets after starting the server.
// A bare ctest run has none and skips those tests; a CI run or scripts/test.sh must not pass
// while skipping them, so there a missing address fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tarlic::test {

// True under CI (CI set, and not "false" or "0") or with TARLIC_REQUIRE_SERVERS set likewise.
bool ServersRequired();

// The value of `variable`, empty when it is not set.
std::string ServerAddress(const char* variable);

}  // namespace tarlic::test

// In a fixture's SetUp or a test body: `into` takes the address in `variable`; when there is
// none the test fails if servers are required, and is skipped otherwise.
#define TARLIC_SERVER_FROM_ENV(into, variable)                              \
  do {                                                                      \
    (into) = ::tarlic::test::ServerAddress(variable);                       \
    if ((into).empty()) {                                                   \
      if (::tarlic::test::ServersRequired())                                \
        FAIL() << variable                                                  \
               << " is not set, and servers are required here (CI or "      \
                  "TARLIC_REQUIRE_SERVERS): the server was not started";    \
      GTEST_SKIP() << variable                                              \
                   << " is not set (scripts/test.sh starts the server and " \
                      "sets it)";                                           \
    }                                                                       \
  } while (false)
