#include "drivers/odbc/OdbcFoundRows.h"

#include <odbcinst.h>

#include <array>
#include <charconv>

#include "drivers/odbc/OdbcConnectString.h"
#include "util/Strings.h"

namespace tarlic::driver::odbc {
namespace {

// The flags of an OPTION value (braces and blanks around the number allowed); 0 when it is
// no number, as the drivers read it.
unsigned long Flags(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
    value = Trim(value.substr(1, value.size() - 2));
  unsigned long flags = 0;
  std::from_chars(value.data(), value.data() + value.size(), flags);
  return flags;
}

// The value of the data source's own OPTION (or OPTIONS) in odbc.ini; empty when it has none.
std::string DataSourceOption(const std::string& dsn) {
  for (const char* key : {"OPTION", "OPTIONS"}) {
    std::array<char, 64> value{};
    const int length = SQLGetPrivateProfileString(dsn.c_str(), key, "", value.data(),
                                                  static_cast<int>(value.size()), "odbc.ini");
    if (length > 0) return std::string(value.data(), static_cast<size_t>(length));
  }
  return {};
}

}  // namespace

bool WithFoundRows(std::string_view connectString, std::string& out) {
  size_t begin = 0, end = 0;
  for (std::string_view key : {"OPTION", "OPTIONS"}) {
    if (!FindAttribute(connectString, key, begin, end)) continue;
    const unsigned long flags = Flags(connectString.substr(begin, end - begin));
    if (flags & kFoundRowsOption) return false;
    out.assign(connectString.substr(0, begin));
    out += std::to_string(flags | kFoundRowsOption);
    out.append(connectString.substr(end));
    return true;
  }
  unsigned long flags = 0;
  if (FindAttribute(connectString, "DSN", begin, end)) {
    std::string_view dsn = Trim(connectString.substr(begin, end - begin));
    if (dsn.size() >= 2 && dsn.front() == '{' && dsn.back() == '}')
      dsn = dsn.substr(1, dsn.size() - 2);
    flags = Flags(DataSourceOption(std::string(dsn)));
    if (flags & kFoundRowsOption) return false;
  }
  out.assign(connectString);
  if (!out.empty() && out.back() != ';') out += ';';
  out += "OPTION=" + std::to_string(flags | kFoundRowsOption) + ";";
  return true;
}

}  // namespace tarlic::driver::odbc
