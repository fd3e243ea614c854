// A database that is not there: a driver connection that records every statement it
// receives and answers from results a test has queued. It stands in for the servers that
// cannot run on the build machines (Oracle, MS SQL Server), so that their catalogue
// statements can be checked word for word and their answers fed back.
//
//   auto server = ScriptedServer::Register("oracle-9i");
//   server->Answer(ScriptedAnswer::Rows({"SCHEMA"}, {{TextValue("SCOTT")}}));
//   ... connect "zdbc:oracle-9i:///ORCL?UID=u", run the code under test ...
//   EXPECT_EQ(server->PreparedSql(), (std::vector<std::string>{"select ..."}));
//
// Each statement the dataset layer prepares takes the next queued answer. With none queued
// a statement returns no rows and affects none, so a query nobody expected fails to open.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/ZeosAccess.h"
#include "dataset/Driver.h"
#include "dataset/Value.h"

namespace tarlic::test {

Value TextValue(std::string_view text);
Value IntValue(int64_t v);
Value NullValue();

// The answer to one statement.
struct ScriptedAnswer {
  std::vector<std::string> columns;  // empty: the statement returns no rows
  std::vector<std::vector<Value>> rows;
  int64_t rowsAffected = 0;
  std::string error;  // not empty: the statement is rejected with this text

  static ScriptedAnswer Rows(std::vector<std::string> columns,
                             std::vector<std::vector<Value>> rows);
  static ScriptedAnswer Affected(int64_t rows);
  static ScriptedAnswer Fails(std::string message);
};

// One thing the server was asked to do.
struct ScriptedCall {
  enum Kind { Prepare, Execute, StartTransaction, Commit, Rollback };
  Kind kind;
  std::string sql;            // the statement's text (empty for transaction calls)
  std::vector<Value> params;  // the values an Execute received
};

class ScriptedServer : public std::enable_shared_from_this<ScriptedServer> {
 public:
  // A new server that serves every connection opened with `protocol` from now on (until
  // another server registers the same protocol). Its connections report `kind` once open;
  // without it, the kind the registry knows for the protocol before connecting (that of the
  // driver serving it so far; skUnknown for a new protocol).
  static std::shared_ptr<ScriptedServer> Register(const std::string& protocol);
  static std::shared_ptr<ScriptedServer> Register(const std::string& protocol, TServerKind kind);

  // Queues the answer to the next statement that is prepared.
  void Answer(ScriptedAnswer answer) { answers_.push_back(std::move(answer)); }
  size_t PendingAnswers() const { return answers_.size(); }

  const std::vector<ScriptedCall>& Calls() const { return calls_; }
  // The texts of the statements prepared / executed, in order.
  std::vector<std::string> PreparedSql() const { return Texts(ScriptedCall::Prepare); }
  std::vector<std::string> ExecutedSql() const { return Texts(ScriptedCall::Execute); }
  void ClearCalls() { calls_.clear(); }

  // What the last connection was opened with, its password left out.
  const driver::ConnectParams& LastConnect() const { return lastConnect_; }
  int OpenConnections() const { return openConnections_; }

  // The driver side, used by the scripted connection and statement.
  std::unique_ptr<driver::Connection> Open(const driver::ConnectParams& params);
  ScriptedAnswer NextAnswer();
  void Record(ScriptedCall call) { calls_.push_back(std::move(call)); }
  void ConnectionClosed() { --openConnections_; }

 private:
  std::vector<std::string> Texts(ScriptedCall::Kind kind) const;

  std::deque<ScriptedAnswer> answers_;
  std::vector<ScriptedCall> calls_;
  driver::ConnectParams lastConnect_;
  int openConnections_ = 0;
  TServerKind kind_ = skUnknown;
};

// The ZeosLib access class with one difference: a "mssql" connection reports the MS SQL
// Server kind, as a driver that knows that server does. A test sets it as the slot's access
// class after connecting to reach the statements written for that server.
TDBAccessClass ScriptedMSSQLAccess();

}  // namespace tarlic::test
