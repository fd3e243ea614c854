// The kind of server an ODBC connection reached, from the name the driver gives it
// (SQLGetInfo's SQL_DBMS_NAME), whatever the connect string said.
#pragma once

#include <string_view>

#include "dataset/ServerKind.h"

namespace tarlic::driver::odbc {

TServerKind ServerKindOfDbmsName(std::string_view dbmsName);

}  // namespace tarlic::driver::odbc
