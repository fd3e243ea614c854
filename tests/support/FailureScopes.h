// Checks of the scope a driver gives a failure, which decides whether a failed row is a
// problem row or the end of a move.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "dataset/Errors.h"

namespace tarlic::test {

inline const char* ScopeName(FailureScope scope) {
  switch (scope) {
    case FailureScope::Row:
      return "Row";
    case FailureScope::Object:
      return "Object";
    case FailureScope::Connection:
      return "Connection";
  }
  return "?";
}

// One way to make a database fail, and the scope the failure must have.
struct ScopeCase {
  const char* name;
  FailureScope expected;
  std::function<void()> fail;
};

// Runs the case: it must raise a DatabaseError of the expected scope, a ConnectionLost
// exactly when the connection is gone.
inline void ExpectScope(const ScopeCase& c) {
  SCOPED_TRACE(c.name);
  try {
    c.fail();
    ADD_FAILURE() << "no failure";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(ScopeName(e.scope()), ScopeName(c.expected)) << e.what();
    EXPECT_EQ(e.rowOnly(), c.expected == FailureScope::Row);
    EXPECT_EQ(dynamic_cast<const ConnectionLost*>(&e) != nullptr,
              c.expected == FailureScope::Connection)
        << e.what();
  }
}

}  // namespace tarlic::test
