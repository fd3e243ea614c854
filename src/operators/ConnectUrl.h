// How Connect1/Connect2 turn a database path, a user name and a password into a connection
// URL. The URL keeps the password masked: a ";", "?" or "=" in a password would break the
// URL apart, so user and password go to the connection as typed, beside the URL.
#pragma once

#include <string>

#include "access/AccessClass.h"

namespace tarlic {

struct TConnectUrl {
  std::string Url;  // what the log shows and the data module connects with
  TLogin Login;     // user and password as typed; they win over those of the URL
};

// Interbase/Firebird database files (.gdb, .fdb) get the interbase-6 protocol and the
// win1251 code page; anything else is taken for an Oracle service.
TConnectUrl ComposeConnectUrl(const std::string& connectString, const std::string& userName,
                              const std::string& password);

}  // namespace tarlic
