// Text between the program's UTF-8 and what an ODBC driver takes: UTF-16 (SQLWCHAR) for a
// driver with the wide interface, or the bytes as they are for one that keeps text as
// UTF-8 itself (the SQLite driver, which has only the narrow interface).
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

namespace tarlic::driver::odbc {

using WideString = std::basic_string<SQLWCHAR>;

// UTF-8 into UTF-16, reusing `out`. Raises ConversionError for bytes that are not UTF-8.
void Utf8ToWide(std::string_view text, WideString& out);
// Raises ConversionError for bytes that are not UTF-8.
void CheckUtf8(std::string_view text);
// UTF-16 into UTF-8, appended to `out`. Raises ConversionError for an unpaired surrogate.
void AppendWideAsUtf8(const SQLWCHAR* text, size_t length, std::string& out);
std::string WideToUtf8(const SQLWCHAR* text, size_t length);

}  // namespace tarlic::driver::odbc
