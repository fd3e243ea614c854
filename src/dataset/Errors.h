// The exception types below the interpreter. Every failure carries its full message; the
// run loop shows it unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace tarlic {

// Base of every failure the program reports: a message and nothing else is needed by the
// run loop.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value that cannot be read as the wanted type, or does not fit it.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A failure reported by a database client library or server; the message is the server's
// whole text.
class DatabaseError : public Error {
 public:
  explicit DatabaseError(const std::string& message, std::string sqlState = {}, long code = 0)
      : Error(message), sqlState_(std::move(sqlState)), code_(code) {}
  const std::string& sqlState() const { return sqlState_; }
  long code() const { return code_; }

 private:
  std::string sqlState_;
  long code_;
};

}  // namespace tarlic
