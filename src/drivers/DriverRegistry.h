// The drivers the program can reach: one entry per driver, naming the protocols it serves,
// how it opens a connection, the kind of server it reaches (from which the server's SQL
// dialect follows) and what it can do. The access layer finds a protocol's driver here
// and nowhere else.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/ServerKind.h"

namespace tarlic::driver {

using Opener = std::function<std::unique_ptr<Connection>(const ConnectParams&)>;

// What a driver can do beyond the contract every driver keeps.
struct DriverCapabilities {
  // Statement::executeBatch sends many rows at once instead of the plain loop.
  bool nativeBatch = false;
  // SAVEPOINT and ROLLBACK TO SAVEPOINT work inside an explicit transaction.
  bool savepoints = false;
  // One protocol reaches several kinds of server (ODBC): the kind is known only once a
  // connection is open, and the entry's serverKind is a guess at best.
  bool serverKindAfterConnect = false;
};

struct DriverEntry {
  std::string name;  // the driver's folder under src/drivers
  // Lower case, as a "zdbc:" URL names them; "name-*" also serves "name-" followed by
  // anything (a version).
  std::vector<std::string> protocols;
  Opener open;                         // opens a connection; raises on failure
  TServerKind serverKind = skUnknown;  // the server its connections reach
  DriverCapabilities can;

  bool Serves(std::string_view protocol) const;
};

// Every driver, the built-in ones first, then those registered at run time in order.
const std::deque<DriverEntry>& Drivers();

// The driver that serves `protocol` (letter case ignored): of several, the one registered
// last. Null when none does.
const DriverEntry* FindDriver(std::string_view protocol);

// Adds a driver that is not built in; its protocols are served by it from now on, also
// those that an earlier driver serves. Registrations happen at start-up or in a test
// before it connects, never while a connection is being opened.
void RegisterDriver(DriverEntry entry);

}  // namespace tarlic::driver
