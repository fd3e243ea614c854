// The libpq connection shared by a connection object and its statements (so it outlives
// every statement prepared on it), with what they coordinate through it: the one result
// stream the connection can carry at a time, the explicit transaction, savepoints around
// commands, and the names of prepared statements to drop.
#pragma once

#include <libpq-fe.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "drivers/postgres/PostgresHandles.h"

namespace tarlic::driver::postgres {

class PostgresStatement;

class Session {
 public:
  Session(ConnHandle conn, std::string protocol);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  PGconn* conn() const { return conn_.get(); }
  const std::string& protocol() const { return protocol_; }

  // A fresh name for a prepared statement of this connection.
  std::string nextName();
  // Drops the prepared statement `name` at the next chance (a failed transaction refuses
  // even DEALLOCATE until it ends).
  void dropLater(std::string name);
  void flushDrops();

  // Before `by` (null: the connection itself) sends a command: a statement whose rows are
  // still arriving gives the connection up, reading its rest into memory (`keepRows`) or
  // dropping it.
  void claim(const PostgresStatement* by, bool keepRows = true);
  void setStreaming(PostgresStatement* statement) { streaming_ = statement; }
  PostgresStatement* streaming() const { return streaming_; }

  bool inTransaction() const;
  // Inside an explicit transaction that no failure has aborted: each command runs under a
  // savepoint there, so that a refused one leaves the transaction as it was.
  bool guardCommands() const;
  void startTransaction();
  void commit();
  void rollback();

  // Runs a text through the simple query protocol; raises the server's failure.
  ResultHandle exec(const char* sql, const char* context = nullptr);

  // Sends the commands that `send` queues on the connection (one per slot of `results`,
  // at most kMaxPiped) in one round trip and stores their results. With `guard` they run
  // between SAVEPOINT and RELEASE, and a refused command is rolled back to the savepoint
  // before its failure is raised, so the explicit transaction goes on.
  static constexpr size_t kMaxPiped = 4;
  template <class Send>
  void piped(std::span<ResultHandle> results, bool guard, Send&& send) {
    pipedCore(
        results, guard, [](PGconn* c, void* f) { return (*static_cast<Send*>(f))(c); }, &send);
  }

  // The savepoint each guarded command runs under, and how a refused one is undone.
  static constexpr const char* kSavepoint = "SAVEPOINT tarlic_row";
  static constexpr const char* kRelease = "RELEASE SAVEPOINT tarlic_row";
  static constexpr const char* kUndo =
      "ROLLBACK TO SAVEPOINT tarlic_row; RELEASE SAVEPOINT tarlic_row";

 private:
  void pipedCore(std::span<ResultHandle> results, bool guard, bool (*send)(PGconn*, void*),
                 void* context);

  ConnHandle conn_;
  std::string protocol_;
  unsigned long long names_ = 0;
  std::vector<std::string> drops_;
  PostgresStatement* streaming_ = nullptr;
  mutable bool explicit_ = false;  // as last seen while the connection was not busy
};

}  // namespace tarlic::driver::postgres
