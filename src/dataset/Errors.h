// The exception types below the interpreter. Every failure carries its full message; the
// run loop shows it unchanged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "util/Interrupt.h"

namespace tarlic {

// Base of every failure the program reports: a message and nothing else is needed by the
// run loop.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value that cannot be read as the wanted type, or does not fit it. Always a failure of
// the one row that holds the value.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// What a failure reported by a database says about the work that follows it: the class of
// the failure, as SQLSTATE's class digits would give it. Every driver decides it from the
// server's own error codes (driver contract, Driver.h), so that the mover never guesses
// from a text: a Row failure leaves the next row free to run, anything wider ends a move.
enum class FailureScope : uint8_t {
  // The server refused this row's values (a key or check, a value too long, a locked
  // row): the next row may well pass.
  Row,
  // The table, the database or the rights refuse every row alike (read-only database,
  // disk full, no permission, table missing).
  Object,
  // The connection itself is gone.
  Connection,
};

// A failure reported by a database client library or server; the message is the server's
// whole text. A failure the driver does not recognise counts as the row's.
class DatabaseError : public Error {
 public:
  explicit DatabaseError(const std::string& message, std::string sqlState = {}, long code = 0,
                         FailureScope scope = FailureScope::Row)
      : Error(message), sqlState_(std::move(sqlState)), code_(code), scope_(scope) {}
  const std::string& sqlState() const { return sqlState_; }
  long code() const { return code_; }
  FailureScope scope() const { return scope_; }
  // True when only the row at hand failed; anything else ends a move.
  bool rowOnly() const { return scope_ == FailureScope::Row; }

 private:
  std::string sqlState_;
  long code_;
  FailureScope scope_;
};

// The connection broke under the statement: nothing more can be done through it.
class ConnectionLost : public DatabaseError {
 public:
  explicit ConnectionLost(const std::string& message, std::string sqlState = {}, long code = 0)
      : DatabaseError(message, std::move(sqlState), code, FailureScope::Connection) {}
};

// The run was asked to stop by a signal; raised at the next row or statement boundary.
class Interrupted : public Error {
 public:
  explicit Interrupted(int signal)
      : Error("Interrupted by signal " + std::string(SignalName(signal))), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Raises Interrupted once a stop signal has come.
inline void ThrowIfInterrupted() {
  if (const int signal = InterruptSignal()) throw Interrupted(signal);
}

}  // namespace tarlic
