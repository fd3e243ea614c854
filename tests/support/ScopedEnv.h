// Sets an environment variable for one test's scope and gives it back its former value (or
// unsets it) at the end, so that tests in one process do not see each other's settings.
// Child processes started meanwhile inherit the setting.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace tarlic::test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tarlic::test
