// The dbExpress driver registry file, dbxdrivers.ini: one section per driver name, holding
// the driver's default connection parameters and the Tarlic driver that serves the name
// (TarlicDriver=<protocol>, a protocol of the driver registry).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarlic::driver {

using IniParams = std::vector<std::pair<std::string, std::string>>;

// The environment variable that names the file to use instead of the usual places.
inline constexpr const char* kDbxDriversVariable = "TARLIC_DBXDRIVERS";

// The places the file is looked for, in order: the file the variable names when it is set
// (then no other); otherwise dbxdrivers.ini next to the executable, then in etc/tarlic of
// the folder above it (an install's prefix), then /etc/tarlic/dbxdrivers.ini.
std::vector<std::string> DbxDriverFileCandidates(const char* variable,
                                                 const std::string& executableDir);
// The same for this process: its environment and the folder of its executable.
std::vector<std::string> DbxDriverFileCandidates();

// The items of the section `section` (letter case ignored) of the ini file at `path`, in
// order, blanks around names and values trimmed; a name given twice keeps its last value.
// Nullopt when the file holds no such section. Raises when the file cannot be read.
std::optional<IniParams> ReadIniSection(const std::string& path, std::string_view section);

struct DbxDriverSection {
  std::string file;  // where the section was read
  IniParams params;
};

// The default parameters of `driverName` from the first of `candidates` that exists.
// Raises, naming the driver and the places looked at, when no file exists or the file
// has no section for the driver.
DbxDriverSection LoadDbxDriverSection(std::string_view driverName,
                                      const std::vector<std::string>& candidates);
inline DbxDriverSection LoadDbxDriverSection(std::string_view driverName) {
  return LoadDbxDriverSection(driverName, DbxDriverFileCandidates());
}

// The value of `name` (letter case ignored) among `params`; nullopt when absent.
std::optional<std::string> IniValue(const IniParams& params, std::string_view name);

}  // namespace tarlic::driver
