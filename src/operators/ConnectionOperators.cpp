// Connect, StartTransaction, Commit, ForceWrites and the rollback of the empty statement.
#include "access/HidePasswords.h"
#include "interpreter/Interpreter.h"
#include "operators/ConnectUrl.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"

namespace tarlic {

void TOpConnect::Parse(int32_t connection) {
  Connection = connection;
  ConnectString = ReadRequired("Connect string or Server Name");
  // Echo shows the statement as written: the passwords in it must not reach the log.
  const std::string shown = HidePasswords(ConnectString);
  if (shown != ConnectString) HideLastTokenFromEcho("\"" + shown + "\"");
  // A present token is the user name even when it is an empty quoted one; the URL step
  // below still treats an empty name as absent.
  if (ReadToken(UserName)) {
    if (ReadToken(Password)) {
      if (!Password.empty()) HideLastTokenFromEcho(std::string(kPasswordMask));
      ExpectEnd();
    }
  }
}

void TOpConnect::Execute() {
  if (UserName.empty()) {
    DataModule().Connect(Connection, ConnectString);
  } else {
    const TConnectUrl url = ComposeConnectUrl(ConnectString, UserName, Password);
    WriteLog("Use connection: " + url.Url);
    DataModule().Connect(Connection, url.Url, url.Login);
  }
  if (ResultOn()) WriteLog("Connected successfully");
}

void TOpStartTransaction::Parse(int32_t connection) {
  Connection = connection;
  ExpectEnd();
}

void TOpStartTransaction::Execute() {
  int32_t& depth = TransactionDepth(Connection);
  // Only the outermost start reaches the server; a failure leaves the counter as it was.
  const bool started = depth == 0 && DataModule().GetMoveUnit(Connection).StartTransaction();
  ++depth;
  if (started && ResultOn()) WriteLog("Start transaction : DB" + std::to_string(Connection));
}

void TOpCommit::Parse(int32_t connection) {
  Connection = connection;
  ExpectEnd();
}

void TOpCommit::Execute() {
  int32_t& depth = TransactionDepth(Connection);
  // Only the commit matching the outermost start ends the server transaction.
  const bool committed = depth == 1 && DataModule().GetMoveUnit(Connection).EndTransaction(true);
  --depth;
  if (committed && ResultOn()) WriteLog("Commit transaction : DB" + std::to_string(Connection));
}

void TOpForce::Parse(int32_t connection) {
  Connection = connection;
  Value = ReadRequiredOnOff();
  ExpectEnd();
}

void TOpForce::Execute() {
  WriteLog("Not supported");
}

void RollbackOpenTransactions() {
  for (int32_t n : {1, 2}) {
    try {
      DataModule().GetMoveUnit(n).EndTransaction(false);
    } catch (...) {
      // An empty statement never fails: a connection without a slot or a failed rollback
      // leaves nothing to report.
    }
  }
}

}  // namespace tarlic
