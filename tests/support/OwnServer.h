// A PostgreSQL, MariaDB or Firebird server of the test's own, started by the project's
// scripts (scripts/pg-server.sh, mariadb-server.sh, fb-server.sh) on a port of its own, that the
// test may freeze (SIGSTOP) as a hung server would be, and let go on. The shared servers of the
// environment are never touched.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "ServerEnv.h"

namespace tarlic::test {

class OwnServer {
 public:
  enum class Kind { Postgres, Mariadb, Firebird };

  // Raises std::runtime_error with the script's words when the server does not start.
  explicit OwnServer(Kind kind);
  // Lets it go on, stops it and removes its folder.
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  // Every process of the server stops (SIGSTOP) / goes on (SIGCONT).
  void Freeze();
  void Thaw();

  // Filled for Kind::Postgres (database "postgres") / Kind::Mariadb (database "tarlic").
  PgServer pg;
  MyServer my;
  // Kind::Firebird: the port, SYSDBA's password, and a folder the server may create its
  // databases in.
  int fbPort = 0;
  std::string fbPassword;
  std::string fbFolder;

 private:
  std::vector<pid_t> Processes() const;
  void Signal(int signal);

  Kind kind_;
  std::string root_;
  bool frozen_ = false;
  pid_t fbPid_ = 0;
};

}  // namespace tarlic::test
