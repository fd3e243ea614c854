// How Connect1/Connect2 turn a database path, a user name and a password into a connection
// URL, and the form of that URL that may be written to the log.
#pragma once

#include <string>

namespace tarlic {

struct TConnectUrl {
  std::string Url;        // what the data module connects with
  std::string LoggedUrl;  // the same with the password masked
};

// Interbase/Firebird database files (.gdb, .fdb) get the interbase-6 protocol and the
// win1251 code page; anything else is taken for an Oracle service.
TConnectUrl ComposeConnectUrl(const std::string& connectString, const std::string& userName,
                              const std::string& password);

}  // namespace tarlic
