/*
 * Opens a connection by copying the public settings into ConnectParams and passing them to the
 * opener, which must have been set beforehand.
 */
#include "dataset/ZConnection.h"

#include "dataset/Errors.h"

namespace tarlic {

std::unique_ptr<driver::Connection> TZConnection::DoConnect() {
  // Calling an empty std::function would throw std::bad_function_call, which names no protocol.
  if (!opener_) throw Error("No database driver serves the protocol \"" + Protocol + "\"");
  if (TransactIsolationLevel != TZTransactIsolationLevel::tiReadCommitted)
    throw Error("Only the read committed isolation level is supported");
  driver::ConnectParams params;
  params.protocol = Protocol;
  params.host = HostName;
  params.port = Port;
  params.database = Database;
  params.user = User;
  params.password = Password;
  params.properties = Properties;
  return opener_(params);
}

}  // namespace tarlic
