#include "drivers/OracleOdbc.h"

#include <optional>
#include <string>

#include "dataset/Errors.h"
#include "drivers/DbxDriverFile.h"
#include "drivers/odbc/OdbcConnectString.h"
#include "drivers/odbc/OdbcDriver.h"
#include "util/Strings.h"

namespace tarlic::driver {

namespace {

constexpr const char* kInstall =
    "install Oracle Instant Client's Basic and ODBC packages (from oracle.com), register its "
    "ODBC driver with unixODBC in odbcinst.ini (the ODBC package's odbc_update_ini.sh does "
    "it), and name that driver in the [Oracle] section of dbxdrivers.ini as "
    "OdbcDriver=<its name in odbcinst.ini>";

struct NamedDriver {
  std::string name;
  std::string where;  // where the name was found, or where it was looked for
};

// The name the connection's properties give (a dbx: connection has its section's there),
// else the registry file's.
NamedDriver OracleOdbcDriver(const ConnectParams& params) {
  const std::string property = params.property("OdbcDriver");
  std::optional<DbxDriverSection> section;
  std::string looked;
  try {
    section = LoadDbxDriverSection("Oracle");
  } catch (const Error& e) {
    looked = e.what();
  }
  const std::optional<std::string> registered =
      section ? IniValue(section->params, "OdbcDriver") : std::nullopt;
  if (!property.empty())
    return {property, registered == property ? section->file : std::string("the connect string")};
  if (registered && !registered->empty()) return {*registered, section->file};
  if (section) return {{}, section->file + " has no OdbcDriver in its [Oracle] section"};
  return {{}, looked};
}

}  // namespace

std::unique_ptr<Connection> OpenOracleConnection(const ConnectParams& params) {
  const NamedDriver odbcDriver = OracleOdbcDriver(params);
  if (odbcDriver.name.empty())
    throw DatabaseError("Oracle is reached through Oracle's ODBC driver, and none is named: " +
                            std::string(kInstall) + ". (" + odbcDriver.where + ")",
                        "IM002", 0, FailureScope::Object);

  // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about the concatenation.
  std::string database;
  if (!params.host.empty()) {
    database = params.host;
    if (params.port > 0) {
      database += ':';
      database += std::to_string(params.port);
    }
    database += '/';
  }
  database += params.database;
  std::string text;
  odbc::AppendAttribute(text, "Driver", odbcDriver.name);
  odbc::AppendAttribute(text, "DBQ", database);
  if (!params.user.empty()) odbc::AppendAttribute(text, "UID", params.user);
  if (!params.password.empty()) odbc::AppendAttribute(text, "PWD", params.password);
  for (const auto& [name, value] : params.properties)
    if (!odbc::OwnProperty(name) && !SameText(name, "OdbcDriver") &&
        !odbc::HasAttribute(text, name))
      odbc::AppendAttribute(text, name, value);
  try {
    return OpenOdbcConnection(text, params, "Oracle database \"" + database + "\"");
  } catch (const DatabaseError& e) {
    // The driver manager knows no such driver (IM002), or knows it but cannot load its
    // library: the installation is what is missing, not the server.
    const std::string message = e.what();
    if (e.sqlState() != "IM002" && message.find("Can't open lib") == std::string::npos) throw;
    throw DatabaseError("The ODBC driver \"" + odbcDriver.name + "\" named for Oracle in " +
                            odbcDriver.where + " cannot be loaded: " + kInstall + ". (" + message +
                            ")",
                        e.sqlState(), e.code(), FailureScope::Object);
  }
}

}  // namespace tarlic::driver
