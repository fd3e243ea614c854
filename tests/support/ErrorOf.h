// The message of the error an action raises, or "(no error)" when it raises none: for tests
// that compare whole messages.
#pragma once

#include <functional>
#include <string>

#include "dataset/Errors.h"

namespace tarlic::test {

inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace tarlic::test
