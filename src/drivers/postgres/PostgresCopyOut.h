// Reading a select through COPY (query) TO STDOUT (FORMAT binary): the rows arrive as one
// stream of COPY messages instead of one result object per row, which is what libpq's
// single-row mode costs. Each row is found in the stream and its fields are handed out in
// the binary form that the result path reads, so every value goes through the same reader.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/postgres/PostgresHandles.h"

namespace tarlic::driver::postgres {

// "COPY (\n<sql>\n) TO STDOUT (FORMAT binary)" for a select; empty for any other text
// (one that is not a SELECT, or holds a ";" besides the trailing ones, which the
// parentheses would not take).
std::string CopyCommandForSelect(std::string_view sql);

// The rows of one COPY TO STDOUT in binary format, as they come off the connection. Memory
// holds one message at a time (a row, as the server sends them), unless the rest of the
// rows is kept (release).
class CopyOutStream {
 public:
  // A COPY has started on the connection (its PGRES_COPY_OUT result read).
  void start();
  // Whether the connection still carries this COPY's messages.
  bool onConnection() const { return onConnection_; }
  // Moves on to the next row of `columns` fields, reading from the connection as needed.
  // False at the end of the rows. Raises the failure that ended the COPY instead.
  bool next(PGconn* conn, size_t columns);
  // The current row's field `i`: its bytes, and its length (-1: NULL).
  const char* data(size_t i) const { return base_ + pos_ + offsets_[i]; }
  int length(size_t i) const { return lengths_[i]; }
  // Reads what is left of the COPY off the connection: kept in memory for next() (`keep`),
  // or dropped. The current row stays readable when it is `pending` (not handed out yet).
  void release(PGconn* conn, bool keep, bool pending);
  void clear();

 private:
  struct MemFree {
    void operator()(char* p) const { PQfreemem(p); }
  };
  enum class Scan { Row, Trailer, Short };
  Scan scan(size_t columns);
  // Adds the next message after what is unread; false when the COPY has ended.
  bool pull(PGconn* conn);
  // Reads the COPY's closing results; a failure among them is kept for next().
  void finish(PGconn* conn, bool failed);
  // Moves the unread bytes into carry_, so that more can be appended after them.
  void toCarry();
  [[noreturn]] void raise(PGconn* conn);

  std::unique_ptr<char, MemFree> message_;
  std::string carry_;
  // The unread bytes: in message_ or carry_.
  const char* base_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;     // where the current row starts
  size_t rowEnd_ = 0;  // where it ends
  std::vector<size_t> offsets_;
  std::vector<int> lengths_;
  bool header_ = false;
  bool trailer_ = false;
  bool onConnection_ = false;
  bool failed_ = false;
  ResultHandle failure_;
};

}  // namespace tarlic::driver::postgres
