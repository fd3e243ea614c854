// The connection of the dbExpress family: a driver name and a list of parameters
// ("HostName", "DataBase", "User_Name", "Password", "ServerCharSet" ...) that the driver
// registry file and the connect string fill. Which Tarlic driver serves the driver name is
// decided by whoever creates the connection (the dbExpress access class), through the
// opener it sets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/CustomConnection.h"
#include "dataset/Driver.h"

namespace tarlic {

enum TTransIsolationLevel : uint8_t {
  xilDIRTYREAD = 0,
  xilREADCOMMITTED = 1,
  xilREPEATABLEREAD = 2,
  xilCUSTOM = 3,
};

// What a transaction operation names: which transaction, at which isolation level.
struct TTransactionDesc {
  uint32_t TransactionID = 0;
  uint32_t GlobalID = 0;
  TTransIsolationLevel IsolationLevel = xilDIRTYREAD;
  uint32_t CustomIsolation = 0;
};

class TSQLConnection : public TCustomConnection {
 public:
  using DriverOpener =
      std::function<std::unique_ptr<driver::Connection>(const driver::ConnectParams&)>;
  using ParamList = std::vector<std::pair<std::string, std::string>>;

  TSQLConnection() = default;
  ~TSQLConnection() override { Close(); }

  std::string DriverName;
  // The client library, driver library and driver entry function the registry file
  // names. The Tarlic drivers are built in, so these only tell what was configured.
  std::string VendorLib;
  std::string LibraryName;
  std::string GetDriverFunc;
  ParamList Params;

  // A parameter's value (letter case of the name ignored); nullopt when absent.
  std::optional<std::string> Param(std::string_view name) const;
  // Sets a parameter, adding it when absent.
  void SetParam(std::string_view name, std::string value);
  // Removes a parameter; its value, or nullopt when it was absent.
  std::optional<std::string> TakeParam(std::string_view name);

  // The protocol of the Tarlic driver that serves DriverName, and how it opens.
  void SetDriver(std::string protocol, DriverOpener opener) {
    protocol_ = std::move(protocol);
    opener_ = std::move(opener);
  }
  const std::string& Protocol() const { return protocol_; }

  // The family's transaction operations: only read committed is offered, one transaction at
  // a time.
  void StartTransaction(const TTransactionDesc& desc);
  void Commit(const TTransactionDesc& desc);
  void Rollback(const TTransactionDesc& desc);
  using TCustomConnection::Commit;
  using TCustomConnection::Rollback;
  using TCustomConnection::StartTransaction;

  // The driver's parameters for the connection: host, port, database, user, password from
  // their parameters; ServerCharSet as the connection character set (codepage); every
  // other parameter as a property.
  driver::ConnectParams ConnectParams() const;

  std::optional<Place> Where() const override;

 protected:
  std::unique_ptr<driver::Connection> DoConnect() override;

 private:
  std::string protocol_;
  DriverOpener opener_;
};

}  // namespace tarlic
