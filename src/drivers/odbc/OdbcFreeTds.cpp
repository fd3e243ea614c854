// MS SQL Server and Sybase through FreeTDS's ODBC driver.
#include <sql.h>
#include <sqlext.h>

#include <array>
#include <filesystem>
#include <string>

#include "dataset/Errors.h"
#include "drivers/odbc/OdbcConnectString.h"
#include "drivers/odbc/OdbcDriver.h"
#include "drivers/odbc/OdbcError.h"
#include "drivers/odbc/OdbcHandles.h"
#include "util/Strings.h"

namespace tarlic::driver {
namespace {

// Whether the driver manager knows a driver registered as `name` (odbcinst.ini).
bool DriverRegistered(std::string_view name) {
  SQLHANDLE env = nullptr;
  if (!odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
  // Owning the handle from here on frees the environment on each return below, the early ones
  // inside the loop included.
  odbc::EnvHandle owner(env);
  // The ODBC version must be declared before SQLDrivers is called; the driver manager answers a
  // function sequence error on an environment without one.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  std::array<SQLCHAR, 256> description{};
  std::array<SQLCHAR, 1024> attributes{};
  SQLSMALLINT descriptionLength = 0;
  SQLSMALLINT attributesLength = 0;
  // SQL_FETCH_FIRST starts the driver manager's list and SQL_FETCH_NEXT walks on. The end comes as
  // SQL_NO_DATA, which Succeeded does not count as success, so a name that was not met ends in
  // false.
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
    const SQLRETURN rc =
        SQLDrivers(env, direction, description.data(), static_cast<SQLSMALLINT>(description.size()),
                   &descriptionLength, attributes.data(),
                   static_cast<SQLSMALLINT>(attributes.size()), &attributesLength);
    if (!odbc::Succeeded(rc)) return false;
    if (SameText(reinterpret_cast<const char*>(description.data()), name)) return true;
  }
}

// The driver FreeTDS's connections go through: the one named by the Driver property, the
// one registered as "FreeTDS", or FreeTDS's library where Debian and others install it.
std::string FreeTdsDriver(const ConnectParams& params) {
  // A Driver property wins without being checked against the registered drivers or the disk.
  std::string named = params.property("Driver");
  if (!named.empty()) return named;
  if (DriverRegistered("FreeTDS")) return "FreeTDS";
  for (const char* library :
       {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
        "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib64/libtdsodbc.so.0",
        "/usr/lib/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so"}) {
    // The overload taking an error_code does not throw for a path that cannot be examined; the
    // path then counts as absent and the next one is tried.
    std::error_code ignored;
    if (std::filesystem::exists(library, ignored)) return library;
  }
  throw DatabaseError(
      "FreeTDS's ODBC driver is not installed (Debian: apt-get install tdsodbc), nor is a "
      "driver named FreeTDS registered in odbcinst.ini",
      "IM002", 0, FailureScope::Object);
}

}  // namespace

// Builds the connect string from the dedicated fields first and the free properties last, so that
// a property cannot override an attribute already written.
std::unique_ptr<Connection> OpenFreeTdsConnection(const ConnectParams& params) {
  const bool sybase = SameText(params.protocol, "sybase");
  std::string text;
  odbc::AppendAttribute(text, "Driver", FreeTdsDriver(params));
  const std::string host = params.host.empty() ? std::string("localhost") : params.host;
  odbc::AppendAttribute(text, "Server", host);
  // A port of zero or less means the default: 5000 for Sybase, 1433 for MS SQL Server.
  odbc::AppendAttribute(text, "Port",
                        std::to_string(params.port > 0 ? params.port
                                       : sybase        ? 5000
                                                       : 1433));
  if (!params.database.empty()) odbc::AppendAttribute(text, "Database", params.database);
  std::string tds = params.property("TDS_Version");
  // TDS 5.0 is the protocol of Sybase's servers, while the 7.x versions are Microsoft's. An empty
  // property counts as none given.
  if (tds.empty()) tds = sybase ? "5.0" : "7.4";
  odbc::AppendAttribute(text, "TDS_Version", tds);
  // Narrow text travels as UTF-8; the wide interface is UTF-16 whatever this says.
  odbc::AppendAttribute(text, "ClientCharset", "UTF-8");
  if (!params.user.empty()) odbc::AppendAttribute(text, "UID", params.user);
  if (!params.password.empty()) odbc::AppendAttribute(text, "PWD", params.password);
  // This loop must follow the attributes above, since HasAttribute looks at what `text` holds by
  // now. TDS_Version, for one, is already there and is not written twice.
  for (const auto& [name, value] : params.properties)
    if (!odbc::OwnProperty(name) && !odbc::HasAttribute(text, name))
      odbc::AppendAttribute(text, name, value);
  // The server's description is put together apart from `text`, so it carries neither user nor
  // password.
  std::string what = sybase ? "Sybase server " : "MS SQL Server ";
  what += host + ":" + std::to_string(params.port > 0 ? params.port : sybase ? 5000 : 1433);
  if (!params.database.empty()) what += " database \"" + params.database + "\"";
  return OpenOdbcConnection(text, params, what);
}

}  // namespace tarlic::driver
