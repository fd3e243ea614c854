// The connection of the ZeosLib family: protocol, host, port, database, user, password and
// properties, as a "zdbc:" URL gives them. Which driver serves a protocol is decided by
// whoever creates the connection (the ZeosLib access class), through the opener it sets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataset/CustomConnection.h"
#include "dataset/Driver.h"

namespace tarlic {

enum class TZTransactIsolationLevel : uint8_t {
  tiNone,
  tiReadUncommitted,
  tiReadCommitted,
  tiRepeatableRead,
  tiSerializable,
};

class TZConnection : public TCustomConnection {
 public:
  using DriverOpener =
      std::function<std::unique_ptr<driver::Connection>(const driver::ConnectParams&)>;

  TZConnection() = default;
  ~TZConnection() override { Close(); }

  std::string Protocol;
  std::string HostName;
  int32_t Port = 0;  // 0: the driver's default
  std::string Database;
  std::string User;
  std::string Password;
  std::vector<std::pair<std::string, std::string>> Properties;
  // The drivers open explicit transactions read committed; other levels are not offered.
  TZTransactIsolationLevel TransactIsolationLevel = TZTransactIsolationLevel::tiReadCommitted;

  void SetDriverOpener(DriverOpener opener) { opener_ = std::move(opener); }
  std::optional<Place> Where() const override { return Place{HostName, Database}; }

 protected:
  std::unique_ptr<driver::Connection> DoConnect() override;

 private:
  DriverOpener opener_;
};

}  // namespace tarlic
