// The Connector/C connection shared by a connection object and its statements (so it
// outlives every statement prepared on it), with what they coordinate through it: the one
// result stream the connection can carry at a time and the explicit transaction.
#pragma once

#include <mysql.h>

#include <string>
#include <string_view>

#include "drivers/mysql/MysqlHandles.h"

namespace tarlic::driver::mysql {

class MysqlStatement;

class Session {
 public:
  Session(ConnHandle conn, std::string protocol)
      : conn_(std::move(conn)), protocol_(std::move(protocol)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  MYSQL* conn() const { return conn_.get(); }
  const std::string& protocol() const { return protocol_; }

  // Before `by` (null: the connection itself) sends a command: a statement whose rows are
  // still arriving gives the connection up, reading its rest into memory.
  void claim(const MysqlStatement* by);
  void setStreaming(MysqlStatement* statement) { streaming_ = statement; }
  MysqlStatement* streaming() const { return streaming_; }

  // Explicit transactions turn autocommit off until commit or rollback; a transaction that
  // a statement began itself (START TRANSACTION) counts too.
  bool inTransaction() const;
  void startTransaction();
  void commit();
  void rollback();

  // Runs a text that returns no rows; raises the server's failure.
  void exec(std::string_view sql, std::string_view context = {});

 private:
  ConnHandle conn_;
  std::string protocol_;
  MysqlStatement* streaming_ = nullptr;
  bool explicit_ = false;
};

}  // namespace tarlic::driver::mysql
