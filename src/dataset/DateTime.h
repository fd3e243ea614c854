// Dates, times of day and timestamps, and their ISO 8601 text forms: "yyyy-mm-dd",
// "hh:nn:ss[.ffffff]" and "yyyy-mm-dd hh:nn:ss[.ffffff]", the forms SQLite's date
// functions and PostgreSQL's text protocol read and write. Microseconds are the finest
// part every server we move between can keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/ValueText.h"

namespace tarlic {

struct Date {
  int32_t year = 1;  // proleptic Gregorian, 1..9999 in practice
  uint8_t month = 1;
  uint8_t day = 1;

  // Days since 1970-01-01 (negative before), and back.
  int64_t toDays() const;
  static Date fromDays(int64_t days);
  std::string toString() const;  // "yyyy-mm-dd"
  friend bool operator==(const Date&, const Date&) = default;
};

struct Time {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint32_t microsecond = 0;

  int64_t toMicros() const;  // since midnight
  static Time fromMicros(int64_t micros);
  std::string toString() const;  // "hh:nn:ss" or "hh:nn:ss.ffffff" when micros are set
  friend bool operator==(const Time&, const Time&) = default;
};

struct Timestamp {
  Date date;
  Time time;

  std::string toString() const;  // "yyyy-mm-dd hh:nn:ss[.ffffff]"
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// Days in a month of the proleptic Gregorian calendar.
int DaysInMonth(int32_t year, int month);

// Each returns false, leaving `out` partly written, when the text is not a valid value of the
// kind: month 1..12, a day that exists in that month, year 1..9999, hour below 24, minute
// and second below 60. Fractions of a second beyond microseconds must be zeros. Blanks
// around the text are ignored. A timestamp may have 'T' between date and time, and
// may leave out the seconds.
bool ParseDateText(std::string_view text, Date& out);
bool ParseTimeText(std::string_view text, Time& out);
// A date alone reads as midnight.
bool ParseTimestampText(std::string_view text, Timestamp& out);

// Each writes into `out` (kFormatBufferSize bytes) and returns the length written; the
// fraction of a second appears only when there are microseconds.
size_t FormatDate(const Date& value, char* out);
size_t FormatTime(const Time& value, char* out);
size_t FormatTimestamp(const Timestamp& value, char* out);

}  // namespace tarlic
