/*
 * Holds the connection's settings as an ordered list of names and values and turns them into what
 * a driver needs to open. DoConnect builds the driver's parameters with ConnectParams and hands
 * them to the opener, which SetDriver must have set before. Where uses the same conversion, so it
 * names the host and database that a connect would use. The transaction overloads check the
 * isolation level, then pass on to the base class's operations.
 */
#include "dataset/SQLConnection.h"

#include <charconv>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Parameters that the connection turns into the driver's own fields.
bool OwnParam(std::string_view name) {
  // TarlicDriver is listed although ConnectParams does not read it, which keeps it from reaching
  // the driver as a property.
  for (std::string_view own :
       {"TarlicDriver", "HostName", "Port", "DataBase", "User_Name", "Password", "ServerCharSet"})
    if (SameText(name, own)) return true;
  return false;
}

// A default TTransactionDesc asks for dirty read and is refused, so callers must set the level,
// for Commit and Rollback too.
void RequireReadCommitted(const TTransactionDesc& desc) {
  if (desc.IsolationLevel != xilREADCOMMITTED)
    throw Error("Only the read committed isolation level is supported");
}

}  // namespace

std::optional<std::string> TSQLConnection::Param(std::string_view name) const {
  for (const auto& [key, value] : Params)
    if (SameText(key, name)) return value;
  return std::nullopt;
}

void TSQLConnection::SetParam(std::string_view name, std::string value) {
  for (auto& [key, old] : Params)
    if (SameText(key, name)) {
      // The entry keeps its place and the spelling of its name.
      old = std::move(value);
      return;
    }
  Params.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> TSQLConnection::TakeParam(std::string_view name) {
  for (auto it = Params.begin(); it != Params.end(); ++it)
    if (SameText(it->first, name)) {
      // The value is moved out first, since erase destroys the entry.
      std::string value = std::move(it->second);
      Params.erase(it);
      return value;
    }
  return std::nullopt;
}

void TSQLConnection::StartTransaction(const TTransactionDesc& desc) {
  RequireReadCommitted(desc);
  StartTransaction();
}

void TSQLConnection::Commit(const TTransactionDesc& desc) {
  RequireReadCommitted(desc);
  Commit();
}

void TSQLConnection::Rollback(const TTransactionDesc& desc) {
  RequireReadCommitted(desc);
  Rollback();
}

driver::ConnectParams TSQLConnection::ConnectParams() const {
  driver::ConnectParams params;
  params.protocol = protocol_;
  params.host = Param("HostName").value_or("");
  std::string port = Param("Port").value_or("");
  // server:port, as a database written server:port/name leaves it.
  if (const size_t colon = params.host.find(':');
      port.empty() && colon != std::string::npos && colon + 1 < params.host.size() &&
      params.host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    // "db1:3050" becomes host db1 and port 3050. An explicit Port wins and leaves the host whole,
    // and so does an address like "::1", where more than digits follows the first colon.
    port = params.host.substr(colon + 1);
    params.host.erase(colon);
  }
  if (!port.empty()) {
    const auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), params.port);
    // The whole text must be a number: "33x" stops short of the end, and a value too large for the
    // field is reported in failed.
    if (failed != std::errc() || end != port.data() + port.size() || params.port < 0)
      throw Error("'" + port + "' is not a valid port number");
  }
  params.database = Param("DataBase").value_or("");
  params.user = Param("User_Name").value_or("");
  params.password = Param("Password").value_or("");
  if (const std::string charset = Param("ServerCharSet").value_or(""); !charset.empty())
    params.properties.emplace_back("codepage", charset);
  for (const auto& [name, value] : Params)
    if (!OwnParam(name)) params.properties.emplace_back(name, value);
  return params;
}

std::optional<TCustomConnection::Place> TSQLConnection::Where() const {
  try {
    const driver::ConnectParams params = ConnectParams();
    return Place{params.host, params.database};
  } catch (const Error&) {
    return std::nullopt;  // a port that is no number: nothing can be told
  }
}

std::unique_ptr<driver::Connection> TSQLConnection::DoConnect() {
  if (!opener_) throw Error("No Tarlic driver serves the driver \"" + DriverName + "\"");
  return opener_(ConnectParams());
}

}  // namespace tarlic
