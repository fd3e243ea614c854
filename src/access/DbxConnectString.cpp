#include "access/DbxConnectString.h"

#include "util/Strings.h"

namespace tarlic {

DbxConnectString ReadDbxConnectString(std::string_view s) {
  DbxConnectString parts;
  if (StartsWithText(s, "dbx:")) s.remove_prefix(4);
  const size_t scheme = s.find("://");
  if (scheme == std::string_view::npos) return parts;
  parts.driver.assign(s.substr(0, scheme));
  if (SameText(parts.driver, "ib"))
    parts.driver = "Interbase";
  else if (SameText(parts.driver, "ora"))
    parts.driver = "Oracle";
  s.remove_prefix(scheme + 3);
  if (const size_t colon = s.find(':'); colon != std::string_view::npos) {
    parts.user.assign(s.substr(0, colon));
    s.remove_prefix(colon + 1);
  }
  if (const size_t at = s.find('@'); at != std::string_view::npos) {
    parts.password.assign(s.substr(0, at));
    s.remove_prefix(at + 1);
  }
  parts.database.assign(s);
  return parts;
}

bool IsDbxDriverName(std::string_view driver) {
  return !driver.empty() && driver.find(':') == std::string_view::npos;
}

}  // namespace tarlic
