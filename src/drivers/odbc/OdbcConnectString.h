// ODBC connect strings ("key=value;key=value"): quoting a value so that no value can add
// or change another attribute, finding an attribute, and the string for a connect
// string's parts.
#pragma once

#include <string>
#include <string_view>

#include "dataset/Driver.h"

namespace tarlic::driver::odbc {

// Appends "key=value;" to `out`, the value in braces when it holds a character that would
// end or begin an attribute (";", "{", "}", "=", blanks at its ends); "}" is doubled.
void AppendAttribute(std::string& out, std::string_view key, std::string_view value);

// Whether `connectString` names the attribute `key` (letter case ignored).
bool HasAttribute(std::string_view connectString, std::string_view key);
// The bounds of the value of the first attribute `key` (letter case ignored) in
// `connectString`, braces included; false when there is none.
bool FindAttribute(std::string_view connectString, std::string_view key, size_t& begin,
                   size_t& end);

// `connectString` with the value of every PWD or Password attribute masked.
std::string WithoutPasswords(std::string_view connectString);

// Whether the database part of a zdbc URL is an ODBC connect string rather than the name
// of a data source: it holds an "=".
inline bool IsConnectString(std::string_view database) {
  return database.find('=') != std::string_view::npos;
}

// The connect string of a generic ODBC URL: the data source name (DSN=...) or the connect
// string that the database part holds, then the user and the password, then every property
// of the URL that the string does not name already (the login's own are not repeated).
std::string GenericConnectString(const ConnectParams& params);

// Properties of a URL that are the program's own: the login, and the text's character set
// which the driver settles itself. Never passed to an ODBC driver as attributes.
bool OwnProperty(std::string_view name);

}  // namespace tarlic::driver::odbc
