// Reading dates and times from their ISO text forms ("yyyy-mm-dd", "hh:nn:ss[.ffffff]",
// "yyyy-mm-dd[ |T]hh:nn[:ss[.ffffff]]"). Drivers whose engine keeps these as text (SQLite)
// and the text conversions of Value share them.
#pragma once

#include <string_view>

#include "dataset/Value.h"

namespace tarlic {

// Each returns false, leaving `out` partly written, when the text is not a valid value of the
// kind: month 1..12, a day that exists in that month, year 1..9999, hour below 24, minute
// and second below 60. Fractions of a second beyond microseconds must be zeros. Blanks
// around the text are ignored.
bool ParseDateText(std::string_view text, Date& out);
bool ParseTimeText(std::string_view text, Time& out);
// A date alone reads as midnight.
bool ParseTimestampText(std::string_view text, Timestamp& out);

// Days in a month of the proleptic Gregorian calendar.
int DaysInMonth(int32_t year, int month);

}  // namespace tarlic
