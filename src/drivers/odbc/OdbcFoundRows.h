// MySQL counts an update that changes nothing as no row affected, unless the client asks
// for the rows an update finds (CLIENT_FOUND_ROWS). A move would take such a row for a
// missing one and insert it again; the program's own MySQL driver asks for found rows, and
// through ODBC the drivers of MySQL and MariaDB ask when bit 2 of their OPTION attribute is
// set.
#pragma once

#include <string>
#include <string_view>

namespace tarlic::driver::odbc {

// The driver's OPTION flag that asks for found rows.
inline constexpr unsigned long kFoundRowsOption = 2;

// When `connectString` (or the data source it names) does not set kFoundRowsOption: the
// connect string that does, keeping every other flag, in `out`; false when it is set.
bool WithFoundRows(std::string_view connectString, std::string& out);

}  // namespace tarlic::driver::odbc
