// The connect string of the dbExpress access class:
//   [dbx:]driver://[user:][password@]database
#pragma once

#include <string>
#include <string_view>

namespace tarlic {

struct DbxConnectString {
  std::string driver;  // empty: the string names no driver
  std::string user;
  std::string password;
  std::string database;
};

// Takes the string apart. Only the first colon after "://" ends the user and only the
// first "@" after it ends the password, so a database keeps colons and at signs of its own
// (server:C:\data\main.gdb). "ib" and "ora" (any case) stand for Interbase and Oracle.
DbxConnectString ReadDbxConnectString(std::string_view connectString);

// Whether the string is meant for the dbExpress access class: it names a driver, and the
// driver's name holds no colon (which would make it some other scheme's string).
bool IsDbxDriverName(std::string_view driver);

}  // namespace tarlic
