// The drivers the program can reach: one entry per driver, naming the protocols and the
// dbExpress driver names it serves, how it opens a connection, the kind of server it
// reaches (from which the server's SQL dialect follows: the dialect layer keeps one table
// of kinds), what it can do and what its client library needs on a stop signal. A server
// kind is learnt here (or from an open connection) and never guessed from a name elsewhere.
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
// Whether a batch travels natively is the connection's own answer (batchesNatively), since
// it may depend on how the connection reached its database.
struct DriverCapabilities {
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
  DriverCapabilities can = {};
  // The dbExpress driver names (sections of dbxdrivers.ini) that stand for this entry's
  // server kind by the name alone, before and after connecting (letter case ignored).
  std::vector<std::string> dbxDriverNames = {};
  // Run once as the program installs its stop-signal handlers: what the client library
  // needs so that a stop signal leaves the run to end its own work. Null: nothing.
  void (*prepareForStopSignals)() = nullptr;

  bool Serves(std::string_view protocol) const;
  bool ServesDbxDriver(std::string_view driverName) const;
  // The kind a connection of this driver reaches as far as it is known before it opens:
  // skUnknown where only the open connection can tell.
  TServerKind KindBeforeConnect() const {
    return can.serverKindAfterConnect ? skUnknown : serverKind;
  }
};

// Every driver, the built-in ones first, then those registered at run time in order.
const std::deque<DriverEntry>& Drivers();

// The driver that serves `protocol` (letter case ignored): of several, the one registered
// last. Null when none does.
const DriverEntry* FindDriver(std::string_view protocol);

// The driver whose entry lists the dbExpress driver name `driverName` (letter case ignored):
// of several, the one registered last. Null when none does.
const DriverEntry* FindDbxDriver(std::string_view driverName);

// Runs the stop-signal preparation of every driver that has one, each function once.
void PrepareDriversForStopSignals();

// Adds a driver that is not built in; its protocols are served by it from now on, also
// those that an earlier driver serves. Registrations happen at start-up or in a test
// before it connects, never while a connection is being opened.
void RegisterDriver(DriverEntry entry);

}  // namespace tarlic::driver
